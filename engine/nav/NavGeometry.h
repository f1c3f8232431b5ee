#pragma once
// The input of a navmesh build: walkable triangles (ground, roads, pavements) plus solid boxes (buildings)
// that carve the walkable area out, and the agent and voxel sizes. Also the content hash used as the cache
// key.
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace cv {

struct NavBox {
    Vec3 centre{};
    Vec3 size{1, 1, 1};
    float yawDeg = 0; // turns the footprint about the vertical axis through the centre
};

struct NavBuildSettings {
    float agentRadius = 0.6f;
    float agentHeight = 2.0f;
    float agentClimb = 0.4f;
    float maxSlopeDeg = 45.0f;
    float cellSize = 0.3f;
    float cellHeight = 0.2f;
    // Islands smaller than this many square metres are dropped.
    float minRegionArea = 4.0f;
};

class NavGeometry {
  public:
    std::vector<Vec3> verts;
    std::vector<int>
        indices; // three per triangle, counter-clockwise seen from above (either winding is accepted)
    std::vector<NavBox> obstacles;

    void AddTriangle(Vec3 a, Vec3 b, Vec3 c);
    // A horizontal rectangle at height y, centred at (cx, cz).
    void AddQuad(Vec3 centre, float sizeX, float sizeZ);
    // The top face of an axis-aligned box (a slab of ground, a road, a pavement).
    void AddBoxTop(Vec3 centre, Vec3 size) {
        AddQuad({centre.x, centre.y + size.y * 0.5f, centre.z}, size.x, size.z);
    }
    void AddObstacle(Vec3 centre, Vec3 size, float yawDeg = 0) {
        obstacles.push_back({centre, size, yawDeg});
    }

    bool Empty() const { return indices.size() < 3; }
    // Stable hex digest of the geometry, the settings and the build format: equal inputs give equal keys.
    std::string Hash(const NavBuildSettings& settings) const;
};

} // namespace cv
