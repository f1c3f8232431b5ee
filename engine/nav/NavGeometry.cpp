/*
 * Appends triangles and rectangles to the shared vertex and index lists, and digests those lists,
 * the boxes and the build settings into a text key. Adding a shape never reuses vertices, so
 * neighbouring shapes meet only by position. The order of additions enters the key.
 */
#include "engine/nav/NavGeometry.h"

#include <cstdint>
#include <cstring>

#include <fmt/format.h>

namespace cv {

namespace {
// Bump when the build pipeline changes, so old cache files stop matching.
constexpr uint32_t kBuildFormat = 1;

// Running 64-bit hash: a byte is xored in before the multiply, so the order of calls changes the
// result.
struct Fnv {
    uint64_t h = 1469598103934665603ull;
    void Bytes(const void* p, size_t n) {
        auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i)
            h = (h ^ b[i]) * 1099511628211ull;
    }
    void F(float v) {
        if (v == 0) v = 0; // -0 and 0 hash alike
        Bytes(&v, sizeof v);
    }
    void V(Vec3 v) { F(v.x), F(v.y), F(v.z); }
    void U(uint64_t v) { Bytes(&v, sizeof v); }
};
} // namespace

void NavGeometry::AddTriangle(Vec3 a, Vec3 b, Vec3 c) {
    int base = static_cast<int>(verts.size());
    verts.push_back(a);
    verts.push_back(b);
    verts.push_back(c);
    indices.insert(indices.end(), {base, base + 1, base + 2});
}

void NavGeometry::AddQuad(Vec3 c, float sizeX, float sizeZ) {
    float hx = sizeX * 0.5f, hz = sizeZ * 0.5f;
    // Taken before the pushes: with 6 vertices present, the corners become 6 to 9.
    int base = static_cast<int>(verts.size());
    verts.push_back({c.x - hx, c.y, c.z - hz});
    verts.push_back({c.x - hx, c.y, c.z + hz});
    verts.push_back({c.x + hx, c.y, c.z + hz});
    verts.push_back({c.x + hx, c.y, c.z - hz});
    // Counter-clockwise seen from above (+Y), as Recast expects for an upward normal.
    indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

std::string NavGeometry::Hash(const NavBuildSettings& s) const {
    Fnv f;
    f.U(kBuildFormat);
    f.F(s.agentRadius), f.F(s.agentHeight), f.F(s.agentClimb), f.F(s.maxSlopeDeg);
    f.F(s.cellSize), f.F(s.cellHeight), f.F(s.minRegionArea);
    // Counts go in ahead of their lists, so a value cannot pass from one list to the next
    // unnoticed.
    f.U(verts.size());
    for (Vec3 v : verts)
        f.V(v);
    f.U(indices.size());
    for (int i : indices)
        f.U(static_cast<uint64_t>(static_cast<int64_t>(i)));
    f.U(obstacles.size());
    for (const NavBox& b : obstacles)
        f.V(b.centre), f.V(b.size), f.F(b.yawDeg);
    return fmt::format("{:016x}", f.h);
}

} // namespace cv
