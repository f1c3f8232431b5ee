#pragma once
// A small walkable world for the navigation tests: a 100 x 100 plane with a wall across the middle, a pillar
// and a walled-in yard that cannot be reached from outside.
#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/nav/NavGeometry.h"
#include "engine/nav/NavMesh.h"

namespace cv::navtest {

// The wall spans x in [-30, 30] at z in [-1, 1].
inline constexpr float kWallHalfLength = 30.0f;
inline const Vec3 kYardCentre{30, 0, 30}; // walled in: outer faces at 8.5 m from the centre
inline constexpr float kYardOuterHalf = 8.5f;
inline const Vec3 kPillarCentre{-25, 0, 25}; // a solid 6 x 6 block

inline NavGeometry World() {
    NavGeometry g;
    g.AddQuad({0, 0, 0}, 100, 100);
    g.AddObstacle({0, 1.5f, 0}, {60, 3, 2});
    g.AddObstacle(kYardCentre + Vec3{0, 1.5f, 8}, {17, 3, 1});
    g.AddObstacle(kYardCentre + Vec3{0, 1.5f, -8}, {17, 3, 1});
    g.AddObstacle(kYardCentre + Vec3{8, 1.5f, 0}, {1, 3, 17});
    g.AddObstacle(kYardCentre + Vec3{-8, 1.5f, 0}, {1, 3, 17});
    g.AddObstacle(kPillarCentre + Vec3{0, 1.5f, 0}, {6, 3, 6});
    return g;
}

inline NavBuildSettings Settings() {
    NavBuildSettings s;
    s.agentRadius = 0.6f;
    s.cellSize = 0.3f;
    return s;
}

// Built once; each test gets its own mesh from the same tile data.
inline std::unique_ptr<NavMesh> Mesh() {
    static const std::vector<unsigned char> data = [] {
        auto m = NavMesh::Build(World(), Settings());
        return m ? std::vector<unsigned char>(m->TileData(), m->TileData() + m->TileDataSize())
                 : std::vector<unsigned char>{};
    }();
    return data.empty() ? nullptr : NavMesh::FromTileData(data.data(), data.size(), Settings());
}

inline bool Finite(Vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
inline float Flat(Vec3 a, Vec3 b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}
// Whether a point comes closer than r to the wall's footprint.
inline bool InWall(Vec3 p, float r) {
    float dx = std::fmax(std::fabs(p.x) - kWallHalfLength, 0.0f), dz = std::fmax(std::fabs(p.z) - 1.0f, 0.0f);
    return std::hypot(dx, dz) < r;
}

} // namespace cv::navtest
