/*
 * Turns yaw angles into directions and answers distance, containment and overlap questions about
 * content boxes, without keeping any state. Place turns a local box through Forward and Right and
 * returns an axis-aligned hull, and ParkingBox goes through it. The Contains tests count a box's
 * border as inside, while the Overlap tests and the segment test do not count mere touching.
 */
#include "game/scenes/content/WorldGeometry.h"

#include <algorithm>
#include <cmath>

namespace cv::content {

namespace {
constexpr float kDeg2Rad = 3.14159265358979323846f / 180.0f;
}

Box WorldGeometry::TriggerBox(const TriggerSpot& spot) {
    return {{spot.position[0], spot.position[1] + spot.size[1] * 0.5f, spot.position[2]}, spot.size};
}

// The centre is turned exactly, but the size becomes that of the enclosing hull. A box of size {2,
// 1, 6} placed at yaw 90 comes out as about {6, 1, 2}.
Box WorldGeometry::Place(const Box& local, Float3 origin, float yawDeg) {
    Float3 f = Forward(yawDeg), r = Right(yawDeg);
    const Float3& c = local.centre;
    Box out;
    out.centre = {origin[0] + r[0] * c[0] + f[0] * c[2], origin[1] + c[1],
                  origin[2] + r[2] * c[0] + f[2] * c[2]};
    float hx = local.size[0] * 0.5f, hz = local.size[2] * 0.5f;
    // Each world axis collects the share of both half extents that points along it. At 45 degrees
    // a 2 by 6 footprint gives 2 * 0.707 * (1 + 3), about 5.66 on both axes, so the hull is larger
    // than the turned box.
    out.size = {2 * (std::fabs(r[0]) * hx + std::fabs(f[0]) * hz), local.size[1],
                2 * (std::fabs(r[2]) * hx + std::fabs(f[2]) * hz)};
    return out;
}

Box WorldGeometry::ParkingBox(const ParkingSpot& spot) {
    Box local{{0, spot.size[1] * 0.5f, 0}, spot.size};
    return Place(local, spot.position, spot.yaw);
}

bool WorldGeometry::Contains(const Box& b, Float3 p) {
    for (int k = 0; k < 3; ++k) {
        if (std::fabs(p[k] - b.centre[k]) > b.size[k] * 0.5f) return false;
    }
    return true;
}

bool WorldGeometry::ContainsXZ(const Box& b, float x, float z) {
    return std::fabs(x - b.centre[0]) <= b.size[0] * 0.5f && std::fabs(z - b.centre[2]) <= b.size[2] * 0.5f;
}

bool WorldGeometry::Overlap(const Box& a, const Box& b) {
    for (int k = 0; k < 3; ++k) {
        // Doubling the centre distance lets it be compared with the full sizes. Sizes 2 and 4 with
        // centres 3 apart give 6 >= 6, so the boxes only touch.
        if (std::fabs(a.centre[k] - b.centre[k]) * 2 >= a.size[k] + b.size[k]) return false;
    }
    return true;
}

bool WorldGeometry::OverlapXZ(const Box& a, const Box& b) {
    for (int k : {0, 2}) {
        if (std::fabs(a.centre[k] - b.centre[k]) * 2 >= a.size[k] + b.size[k]) return false;
    }
    return true;
}

Float3 WorldGeometry::Forward(float yawDeg) {
    float y = yawDeg * kDeg2Rad;
    return {std::sin(y), 0, std::cos(y)};
}

Float3 WorldGeometry::Right(float yawDeg) {
    float y = yawDeg * kDeg2Rad;
    return {std::cos(y), 0, -std::sin(y)};
}

float WorldGeometry::DistanceXZ(Float3 a, Float3 b) {
    return std::hypot(a[0] - b[0], a[2] - b[2]);
}

float WorldGeometry::ManhattanXZ(Float3 a, Float3 b) {
    return std::fabs(a[0] - b[0]) + std::fabs(a[2] - b[2]);
}

float WorldGeometry::LoopLength(const std::vector<Float3>& points) {
    float total = 0;
    // The modulo adds the leg from the last point back to the first. An empty list never reaches
    // it and gives 0.
    for (std::size_t i = 0; i < points.size(); ++i)
        total += DistanceXZ(points[i], points[(i + 1) % points.size()]);
    return total;
}

bool WorldGeometry::SegmentHitsXZ(const Box& b, Float3 a, Float3 c) {
    // Slab test on the two ground axes.
    float t0 = 0, t1 = 1;
    for (int k : {0, 2}) {
        float lo = b.centre[k] - b.size[k] * 0.5f, hi = b.centre[k] + b.size[k] * 0.5f;
        float d = c[k] - a[k];
        // A segment parallel to this slab would divide by almost zero. It either misses the box
        // outright or leaves the range t0 to t1 unchanged.
        if (std::fabs(d) < 1e-9f) {
            if (a[k] <= lo || a[k] >= hi) return false;
            continue;
        }
        float ta = (lo - a[k]) / d, tb = (hi - a[k]) / d;
        if (ta > tb) std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
        // t0 to t1 is the part of the segment inside the slabs so far. With a slab from 0 to 2, a
        // segment from -2 to 2 keeps 0.5 to 1; an empty or single-point range is a miss.
        if (t0 >= t1) return false;
    }
    return true;
}

} // namespace cv::content
