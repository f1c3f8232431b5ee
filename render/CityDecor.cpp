#include "render/CityDecor.h"

#include <algorithm>
#include <cmath>

namespace cv::render {
namespace {

Instance Box(Vec3 centre, Vec3 size, Vec3 colour, Material m, float seed = 0, float alpha = 1) {
    Instance i;
    i.model = Mat4::TRS(centre, Quat::Identity(), size);
    i.r = colour.x, i.g = colour.y, i.b = colour.z, i.a = alpha;
    i.material = float(m);
    i.seed = seed;
    return i;
}

// A small deterministic hash, so the decoration is the same every run.
float Hash(float a, float b) {
    float h = std::sin(a * 12.9898f + b * 78.233f) * 43758.5453f;
    return h - std::floor(h);
}

// Marks along a length are counted with an integer: a float position stepped by the pitch stops advancing
// on a long enough road. The content loader keeps every length to the town's size; the cap only keeps the
// count defined.
constexpr float kMaxMarks = float(1 << 20);

// How many i >= 0 have i * pitch <= room.
int CountUpTo(float room, float pitch) {
    return room >= 0 ? static_cast<int>(std::min(std::floor(room / pitch), kMaxMarks)) + 1 : 0;
}

// How many i >= 0 have i * pitch < room.
int CountBelow(float room, float pitch) {
    return room > 0 ? static_cast<int>(std::min(std::ceil(room / pitch), kMaxMarks)) : 0;
}

const Vec3 kAsphalt{0.24f, 0.24f, 0.26f};
const Vec3 kWhitePaint{0.93f, 0.93f, 0.9f};
const Vec3 kYellowPaint{0.96f, 0.78f, 0.22f};

bool IsCrossing(const CityLayout::Road& r) {
    return r.lanes == 0;
}

// Is there a crossing square touching this end of the road?
bool CrossingAt(const std::vector<CityLayout::Road>& roads, Vec3 p) {
    for (const auto& r : roads) {
        if (!IsCrossing(r)) continue;
        Vec3 c = r.box.centre, s = r.box.size;
        if (std::fabs(p.x - c.x) <= s.x * 0.5f + 0.6f && std::fabs(p.z - c.z) <= s.z * 0.5f + 0.6f)
            return true;
    }
    return false;
}

void Road(const CityLayout& w, const CityLayout::Road& r, DrawLists& out) {
    Vec3 c = r.box.centre, s = r.box.size;
    out.Add(MeshId::Cube, Box(c, s, kAsphalt, Material::Asphalt), false);
    if (IsCrossing(r) || r.lanes < 1) return;
    bool alongX = s.x >= s.z;
    float length = alongX ? s.x : s.z, width = alongX ? s.z : s.x;
    Vec3 dir = alongX ? Vec3{1, 0, 0} : Vec3{0, 0, 1};
    Vec3 side = alongX ? Vec3{0, 0, 1} : Vec3{1, 0, 0};
    float top = c.y + s.y * 0.5f + 0.006f;
    auto paint = [&](Vec3 centre, float along, float across, Vec3 colour) {
        Vec3 size = alongX ? Vec3{along, 0.008f, across} : Vec3{across, 0.008f, along};
        out.Add(MeshId::Cube, Box({centre.x, top, centre.z}, size, colour, Material::Marking), false);
    };
    Vec3 mid{c.x, top, c.z};
    // Edge lines.
    for (float k : {-1.0f, 1.0f})
        paint(mid + side * (k * (width * 0.5f - 0.45f)), length - 1.0f, 0.14f, kWhitePaint);
    // Lane dividers: the middle one yellow, the others white; dashed or solid as the content says.
    if (r.paint != LanePaint::None && r.lanes >= 2) {
        for (int lane = 1; lane < r.lanes; ++lane) {
            float off = -width * 0.5f + width * float(lane) / float(r.lanes);
            Vec3 colour = lane * 2 == r.lanes ? kYellowPaint : kWhitePaint;
            if (r.paint == LanePaint::Solid) {
                paint(mid + side * off, length - 4.0f, 0.16f, colour);
                continue;
            }
            // A dash every dash + gap from 2.5 m after the start, each ending at least 2 m before the end.
            const float dash = 3.0f, gap = 3.0f, first = -length * 0.5f + 2.5f;
            const int dashes = CountUpTo(length * 0.5f - 2.0f - dash - first, dash + gap);
            for (int i = 0; i < dashes; ++i) {
                float t = first + float(i) * (dash + gap);
                paint(mid + side * off + dir * (t + dash * 0.5f), dash, 0.16f, colour);
            }
        }
    }
    // Zebra crossings where the road meets a crossing square.
    for (float k : {-1.0f, 1.0f}) {
        Vec3 end = mid + dir * (k * length * 0.5f);
        if (!CrossingAt(w.roads, end + dir * (k * 1.0f))) continue;
        Vec3 at = end - dir * (k * 2.2f);
        // Stripes every 1.1 m from 1 m inside one edge to 1 m inside the other.
        const int stripes = CountUpTo(width - 2.0f, 1.1f);
        for (int i = 0; i < stripes; ++i)
            paint(at + side * (-width * 0.5f + 1.0f + float(i) * 1.1f), 3.0f, 0.55f, kWhitePaint);
    }
}

void Tree(Vec3 at, float seed, DrawLists& out) {
    float h = 3.2f + seed * 1.6f;
    out.Add(MeshId::Cylinder,
            Box(at + Vec3{0, h * 0.35f, 0}, {0.28f, h * 0.7f, 0.28f}, {0.36f, 0.25f, 0.16f}, Material::Plain),
            false);
    Vec3 leaf{0.2f + 0.08f * seed, 0.45f + 0.12f * seed, 0.18f};
    float crown = 2.4f + seed;
    out.Add(MeshId::Sphere,
            Box(at + Vec3{0, h * 0.78f, 0}, {crown, crown * 0.9f, crown}, leaf, Material::Grass, seed),
            false);
    out.Add(MeshId::Sphere,
            Box(at + Vec3{0.5f * seed - 0.25f, h * 0.78f + crown * 0.4f, 0.3f},
                Vec3{1, 1, 1} * (crown * 0.6f), leaf * 1.1f, Material::Grass, seed + 1),
            false);
}

void Lamp(Vec3 at, Vec3 facing, DrawLists& out) {
    const Vec3 pole{0.3f, 0.32f, 0.35f};
    out.Add(MeshId::Cylinder, Box(at + Vec3{0, 2.6f, 0}, {0.14f, 5.2f, 0.14f}, pole, Material::Metal), false);
    out.Add(MeshId::Cube,
            Box(at + Vec3{0, 5.15f, 0} + facing * 0.6f, Vec3{0.12f, 0.1f, 0.12f} + facing * 1.1f, pole,
                Material::Metal),
            false);
    out.Add(MeshId::Cube,
            Box(at + Vec3{0, 5.05f, 0} + facing * 1.05f, {0.45f, 0.1f, 0.45f}, {1.0f, 0.97f, 0.85f},
                Material::Glow),
            false);
}

void Pavement(const CityLayout::Pavement& p, size_t index, DrawLists& out) {
    Vec3 c = p.box.centre, s = p.box.size;
    out.Add(MeshId::Cube, Box(c, s, p.colour, Material::Pavement), false);
    // Kerbs along the four edges.
    float top = c.y + s.y * 0.5f;
    const Vec3 kerb{0.82f, 0.82f, 0.8f};
    for (float k : {-1.0f, 1.0f}) {
        out.Add(MeshId::Cube,
                Box({c.x + k * (s.x * 0.5f - 0.15f), top - 0.05f, c.z}, {0.3f, s.y + 0.02f, s.z}, kerb,
                    Material::Plain),
                false);
        out.Add(MeshId::Cube,
                Box({c.x, top - 0.05f, c.z + k * (s.z * 0.5f - 0.15f)}, {s.x, s.y + 0.02f, 0.3f}, kerb,
                    Material::Plain),
                false);
    }
    // Trees at the corners, lamps along the edges facing the road.
    float inset = 1.3f;
    for (float kx : {-1.0f, 1.0f})
        for (float kz : {-1.0f, 1.0f}) {
            Vec3 at{c.x + kx * (s.x * 0.5f - inset), top, c.z + kz * (s.z * 0.5f - inset)};
            Tree(at, Hash(float(index), kx * 3 + kz), out);
        }
    // Lamps every 16 m from 16 m past one corner to short of the last 4 m.
    const float step = 16.0f;
    auto lamps = [&](float side) { return CountBelow(side - step - 4.0f, step); };
    for (int i = 0, n = lamps(s.x); i < n; ++i) {
        float t = -s.x * 0.5f + step * float(i + 1);
        for (float k : {-1.0f, 1.0f})
            Lamp({c.x + t, top, c.z + k * (s.z * 0.5f - 0.6f)}, {0, 0, k}, out);
    }
    for (int i = 0, n = lamps(s.z); i < n; ++i) {
        float t = -s.z * 0.5f + step * float(i + 1);
        for (float k : {-1.0f, 1.0f})
            Lamp({c.x + k * (s.x * 0.5f - 0.6f), top, c.z + t}, {k, 0, 0}, out);
    }
}

void Building(const CityLayout::Building& b, size_t index, DrawLists& out) {
    Vec3 c = b.box.centre, s = b.box.size, col = b.colour;
    float seed = float(index % 97) * 0.37f;
    out.Add(MeshId::Cube, Box(c, s, col, Material::Building, seed), false);
    float roof = c.y + s.y * 0.5f;
    Vec3 rim = col * 0.8f;
    // A parapet around the roof.
    for (float k : {-1.0f, 1.0f}) {
        out.Add(
            MeshId::Cube,
            Box({c.x + k * (s.x * 0.5f - 0.2f), roof + 0.35f, c.z}, {0.4f, 0.7f, s.z}, rim, Material::Plain),
            false);
        out.Add(
            MeshId::Cube,
            Box({c.x, roof + 0.35f, c.z + k * (s.z * 0.5f - 0.2f)}, {s.x, 0.7f, 0.4f}, rim, Material::Plain),
            false);
    }
    // Roof plant: a stair house or an air-conditioning block.
    float h = Hash(float(index), 1.7f);
    Vec3 plant{std::min(6.0f, s.x * 0.3f), 1.6f + h * 1.5f, std::min(5.0f, s.z * 0.3f)};
    Vec3 at{c.x + (h - 0.5f) * s.x * 0.3f, roof + plant.y * 0.5f, c.z + (Hash(h, 2.0f) - 0.5f) * s.z * 0.3f};
    out.Add(MeshId::Cube, Box(at, plant, {0.62f, 0.63f, 0.64f}, Material::Plain), false);
    if (s.y > 14.0f) {
        Vec3 tank{1.8f, 2.2f, 1.8f};
        Vec3 tp{c.x - (h - 0.5f) * s.x * 0.35f, roof + 1.1f + 0.8f, c.z - s.z * 0.2f};
        out.Add(MeshId::Cylinder, Box(tp, tank, {0.45f, 0.38f, 0.32f}, Material::Plain), false);
    }
}

void Hills(const CityLayout& w, DrawLists& out) {
    Vec3 c = w.ground.box.centre, s = w.ground.box.size;
    float radius = std::max(s.x, s.z) * 0.5f + 60.0f;
    for (int i = 0; i < 18; ++i) {
        float a = float(i) / 18.0f * 2 * kPi;
        float h = Hash(float(i), 9.0f);
        Vec3 at{c.x + std::cos(a) * radius, -4.0f, c.z + std::sin(a) * radius};
        Vec3 size{120.0f + 60.0f * h, 36.0f + 30.0f * h, 120.0f + 50.0f * Hash(h, 1.0f)};
        out.Add(MeshId::Sphere, Box(at, size, {0.32f + 0.06f * h, 0.44f, 0.3f}, Material::Grass, h), false);
    }
    // Grass beyond the city's ground, out to the hills.
    out.Add(MeshId::Cube,
            Box({c.x, -1.05f, c.z}, {radius * 2.4f, 1.0f, radius * 2.4f}, w.ground.colour * 0.92f,
                Material::Grass),
            false);
}

} // namespace

void CityDecor::Build(const CityLayout& w, DrawLists& out) {
    out.Add(MeshId::Cube, Box(w.ground.box.centre, w.ground.box.size, w.ground.colour, Material::Grass),
            false);
    for (const auto& r : w.roads)
        Road(w, r, out);
    for (size_t i = 0; i < w.pavements.size(); ++i)
        Pavement(w.pavements[i], i, out);
    for (size_t i = 0; i < w.buildings.size(); ++i)
        Building(w.buildings[i], i, out);
    Hills(w, out);
}

} // namespace cv::render
