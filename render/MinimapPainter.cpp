/*
 * Paints the minimap back to front into one clipped UI frame: ground, roads, pavements, buildings,
 * north sign, markers and last the followed object, so later layers cover earlier ones. World
 * positions go through the map's WorldToMap, then through the local lambda, which puts the map's
 * origin in the middle of the frame. Nothing is kept between calls; the pulsing comes from the
 * time passed in.
 */
#include "render/MinimapPainter.h"

#include <cmath>
#include <vector>

#include "engine/core/GameObject.h"

namespace cv::render {
void MinimapPainter::Draw(UiPainter& p, const Frame& f, const Minimap& map, const CityLayout* city,
                          float time) const {
    // Leaves before the clip rectangle is pushed, so push and pop stay paired. It also keeps a
    // zero radius out of the division below.
    if (f.w < 4 || f.h < 4 || map.radius <= 0) return;
    ImDrawList* dl = p.List();
    dl->PushClipRect(f.BoundsMin(), f.BoundsMax(), true);
    // Frame units per map unit, so that the radius just fits the shorter side: a 200 by 160 frame
    // with radius 80 gives 1.
    float k = f.Min() * 0.5f / map.radius;
    auto local = [&](Vec2 m) { return Vec2{f.w * 0.5f + m.x * k, f.h * 0.5f + m.y * k}; };
    auto quad = [&](const CityBox& b, ImU32 col) {
        // Takes the ground outline of the box and maps the corners one by one, so the shape turns
        // along with a turned map.
        Vec3 c = b.centre, s = b.size * 0.5f;
        p.Poly(f,
               {local(map.WorldToMap(c + Vec3{-s.x, 0, -s.z})), local(map.WorldToMap(c + Vec3{s.x, 0, -s.z})),
                local(map.WorldToMap(c + Vec3{s.x, 0, s.z})), local(map.WorldToMap(c + Vec3{-s.x, 0, s.z}))},
               col);
    };
    p.RoundRect(f, 0, 0, f.w, f.h, 12, Rgba(0.2f, 0.3f, 0.21f, 0.96f));
    if (city) {
        for (const auto& r : city->roads)
            quad(r.box, Rgba(0.4f, 0.41f, 0.45f, 1));
        for (const auto& s : city->pavements)
            quad(s.box, Rgba(0.62f, 0.63f, 0.6f, 1));
        for (const auto& b : city->buildings)
            quad(b.box, Rgba(0.36f, 0.39f, 0.46f, 1));
    }
    // North, where world +Z points on the map.
    Vec3 c = map.WorldCentre();
    Vec2 north = map.WorldToMap(c + Vec3{0, 0, 1});
    float nl = north.Length();
    // Skipped when the direction has no usable length, since it is divided by that length next.
    if (nl > 1e-6f) {
        Vec2 d = north / nl;
        // The sign sits 14 in from the edge and its disc has radius 11, so 3 units stay free.
        float r = f.Min() * 0.5f - 14;
        Vec2 at{f.w * 0.5f + d.x * r, f.h * 0.5f + d.y * r};
        p.Circle(f, at.x, at.y, 11, Rgba(0.05f, 0.07f, 0.12f, 0.85f));
        text_.Centred(p, f.L(at.x, at.y), "N", 15, Rgba(1, 1, 1, 1), false);
    }
    std::vector<MinimapMarkerView> markers;
    map.Markers(markers);
    for (const auto& m : markers) {
        Vec2 at = local(m.map);
        ImU32 col = Rgba(m.colour.x, m.colour.y, m.colour.z, 1);
        // Swings between 0.85 and 1.15, about once every 1.26 seconds.
        float pulse = 1.0f + 0.15f * std::sin(time * 5.0f);
        if (!m.inside) {
            // An arrow at the edge pointing toward the spot.
            Vec2 d = m.map / std::max(1e-6f, m.map.Length());
            // Perpendicular to d, used to spread the arrow's base 8 to either side, 14 behind the
            // tip.
            Vec2 side{-d.y, d.x};
            Vec2 tip = at, back = at - d * 14;
            p.Poly(f, {tip, back + side * 8, back - side * 8}, col);
            continue;
        }
        p.Circle(f, at.x, at.y, 11 * pulse, Rgba(0, 0, 0, 0.45f));
        p.Circle(f, at.x, at.y, 9 * pulse, col);
        // Other icon names give an empty string, and the marker stays a plain disc.
        const char* letter = m.icon == "park"                         ? "P"
                             : (m.icon == "pick" || m.icon == "drop") ? "$"
                             : m.icon == "ride"                       ? "V"
                                                                      : "";
        if (*letter) text_.Centred(p, f.L(at.x, at.y), letter, 13, Rgba(0.05f, 0.05f, 0.08f, 1), false);
    }
    // The van (or whatever the map follows).
    if (const GameObject* t = map.FollowTarget()) {
        Vec2 at = local(map.WorldToMap(t->transform().Position()));
        Vec3 fw = t->transform().Forward();
        // Maps two points and subtracts them, which cancels the map's offset and leaves the
        // heading as turned on the map. Height is dropped first; an object facing straight up or
        // down has no heading left and falls back to (0, 1).
        Vec2 dir = map.WorldToMap(t->transform().Position() + Vec3{fw.x, 0, fw.z}) -
                   map.WorldToMap(t->transform().Position());
        float dl2 = dir.Length();
        Vec2 d = dl2 > 1e-6f ? dir / dl2 : Vec2{0, 1};
        Vec2 side{-d.y, d.x};
        // An arrowhead with a notch: two triangles, as it is not convex.
        p.Poly(f, {at + d * 13, at - d * 8 + side * 9, at - d * 4}, Rgba(1, 1, 1, 1));
        p.Poly(f, {at + d * 13, at - d * 4, at - d * 8 - side * 9}, Rgba(1, 1, 1, 1));
        // Outlines the four corners as one closed line, so the seam between the two triangles gets
        // no stroke.
        p.Line(f, {at + d * 13, at - d * 8 + side * 9, at - d * 4, at - d * 8 - side * 9},
               Rgba(0.9f, 0.2f, 0.15f, 1), 2, true);
    }
    dl->PopClipRect();
}

} // namespace cv::render
