#pragma once
// Oriented and axis-aligned boxes and the few overlap tests the trigger volumes need.
#include <algorithm>

#include "engine/core/Math.h"

namespace cv {

struct Aabb {
    Vec3 min, max;
    bool Overlaps(const Aabb& o) const {
        return min.x <= o.max.x && max.x >= o.min.x && min.y <= o.max.y && max.y >= o.min.y &&
               min.z <= o.max.z && max.z >= o.min.z;
    }
    Aabb Merged(const Aabb& o) const {
        return {{std::min(min.x, o.min.x), std::min(min.y, o.min.y), std::min(min.z, o.min.z)},
                {std::max(max.x, o.max.x), std::max(max.y, o.max.y), std::max(max.z, o.max.z)}};
    }
    Aabb Moved(Vec3 d) const { return {min + d, max + d}; }
};

struct Obb {
    Vec3 center;
    Vec3 axis[3] = {Vec3::Right(), Vec3::Up(), Vec3::Forward()};
    Vec3 half;

    static Obb From(Vec3 center, Quat rotation, Vec3 half);
    Aabb Bounds() const;
    Obb Inflated(float r) const;
    Vec3 ToLocal(Vec3 world) const;
    Vec3 ClosestPoint(Vec3 world) const;
    float MinHalf() const;
};

// Separating-axis test of two oriented boxes.
bool Overlaps(const Obb& a, const Obb& b);
bool SphereOverlaps(Vec3 center, float radius, const Obb& box);
// Whether the segment p0-p1 passes through the box (ends inside count).
bool SegmentHits(Vec3 p0, Vec3 p1, const Obb& box);

} // namespace cv
