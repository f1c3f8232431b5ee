/*
 * Computes marker positions on the map on demand and keeps no cached result. Markers walks the
 * shared list of enabled markers, converts each world position through WorldToMap, which uses
 * WorldCentre and Heading, then pulls distant ones onto the rim.
 */
#include "kits/minimap/Minimap.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/Scene.h"
#include "kits/minimap/MinimapMarker.h"

namespace cv {

namespace {
Engine* EngineOf(const GameObject* go) {
    Scene* s = go ? go->GetScene() : nullptr;
    return s ? s->GetEngine() : nullptr;
}
} // namespace

Vec3 Minimap::WorldCentre() const {
    // A destroyed target counts as no target, so the map falls back to the fixed centre.
    return target && !target->IsDestroyed() ? target->transform().Position() : centre;
}

float Minimap::Heading() const {
    if (!rotateWithTarget || !target || target->IsDestroyed()) return 0;
    Vec3 f = target->transform().Forward();
    // A target looking straight up or down has no heading; keep north up.
    return f.x * f.x + f.z * f.z > 1e-8f ? std::atan2(f.x, f.z) * kRad2Deg : 0.0f;
}

Vec2 Minimap::WorldToMap(Vec3 world) const {
    Vec3 d = world - WorldCentre();
    float h = Heading() * kDeg2Rad;
    float c = std::cos(h), s = std::sin(h);
    float k = std::isfinite(scale) ? scale : 0.0f;
    // Turns the offset so that the heading points up. With heading 90 (facing +X) and scale 1, a
    // spot 10 m along +X lands at (0, 10).
    return {(d.x * c - d.z * s) * k, (d.x * s + d.z * c) * k};
}

void Minimap::Markers(std::vector<MinimapMarkerView>& out) const {
    out.clear();
    Engine* mine = EngineOf(gameObject());
    for (const MinimapMarker* m : MinimapMarker::Active()) {
        // The marker list is shared by the whole process, so markers belonging to another engine
        // are skipped here.
        if (!m->Shown() || EngineOf(m->gameObject()) != mine) continue;
        MinimapMarkerView v;
        v.marker = m;
        v.map = WorldToMap(m->gameObject()->transform().Position());
        float len = v.map.Length();
        if (radius > 0 && len > radius) {
            // Keeps the direction and shortens the length: with radius 100, (300, 400) becomes
            // (60, 80). A radius of 0 or less turns this off.
            v.map = v.map * (radius / len);
            v.inside = false;
        }
        v.icon = m->icon;
        v.colour = m->colour;
        out.push_back(std::move(v));
    }
    // The list is in enabling order, so re-enabling a marker would reorder the output without this
    // sort.
    std::sort(out.begin(), out.end(), [](const MinimapMarkerView& a, const MinimapMarkerView& b) {
        return a.marker->Serial() < b.marker->Serial();
    });
}

std::vector<MinimapMarkerView> Minimap::Markers() const {
    std::vector<MinimapMarkerView> out;
    Markers(out);
    return out;
}

CV_REGISTER_CLASS(Minimap) {
    r.Field("target", &Minimap::target);
    r.Field("centre", &Minimap::centre);
    r.Field("scale", &Minimap::scale);
    r.Field("radius", &Minimap::radius);
    r.Field("rotateWithTarget", &Minimap::rotateWithTarget);
    r.Getter("markerCount", [](Minimap& m) { return static_cast<int>(m.Markers().size()); });
}

} // namespace cv
