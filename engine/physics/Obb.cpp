/*
 * Tests oriented boxes against boxes, spheres and segments by measuring one shape along the axes
 * of the other. The axes are taken as perpendicular and of unit length, with the half extents
 * along them. ToLocal does the projection that the sphere and segment tests build on. Shapes that
 * just touch count as overlapping.
 */
#include "engine/physics/Obb.h"

#include <algorithm>
#include <cmath>

namespace cv {

Obb Obb::From(Vec3 center, Quat q, Vec3 half) {
    // The rotation's matrix columns, straight from the quaternion.
    float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    Obb b;
    b.center = center;
    b.axis[0] = {1 - 2 * (yy + zz), 2 * (xy + wz), 2 * (xz - wy)};
    b.axis[1] = {2 * (xy - wz), 1 - 2 * (xx + zz), 2 * (yz + wx)};
    b.axis[2] = {2 * (xz + wy), 2 * (yz - wx), 1 - 2 * (xx + yy)};
    b.half = half;
    return b;
}

// Sums the reach of the three axes in each world direction: half extents (2, 1, 1) turned 45
// degrees about Y reach (2 + 1) * 0.707 = 2.12 in x.
Aabb Obb::Bounds() const {
    Vec3 e;
    const float* h = &half.x;
    for (int i = 0; i < 3; ++i) {
        e.x += std::fabs(axis[i].x) * h[i];
        e.y += std::fabs(axis[i].y) * h[i];
        e.z += std::fabs(axis[i].z) * h[i];
    }
    return {center - e, center + e};
}

Obb Obb::Inflated(float r) const {
    Obb b = *this;
    b.half = half + Vec3{r, r, r};
    return b;
}

Vec3 Obb::ToLocal(Vec3 world) const {
    Vec3 d = world - center;
    return {Dot(d, axis[0]), Dot(d, axis[1]), Dot(d, axis[2])};
}

Vec3 Obb::ClosestPoint(Vec3 world) const {
    Vec3 l = ToLocal(world);
    // A point inside is left as it is, so a sphere centred in the box has distance zero and
    // overlaps.
    l = {Clamp(l.x, -half.x, half.x), Clamp(l.y, -half.y, half.y), Clamp(l.z, -half.z, half.z)};
    return center + axis[0] * l.x + axis[1] * l.y + axis[2] * l.z;
}

float Obb::MinHalf() const {
    return std::min(half.x, std::min(half.y, half.z));
}

bool Overlaps(const Obb& a, const Obb& b) {
    // Rotation of b in a's frame, with a small bias so near-parallel edges give no false separations.
    constexpr float kEps = 1e-5f;
    float r[3][3], ar[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            r[i][j] = Dot(a.axis[i], b.axis[j]);
            ar[i][j] = std::fabs(r[i][j]) + kEps;
        }
    Vec3 d = b.center - a.center;
    float t[3] = {Dot(d, a.axis[0]), Dot(d, a.axis[1]), Dot(d, a.axis[2])};
    const float* ea = &a.half.x;
    const float* eb = &b.half.x;
    // Face axes of a: the boxes are apart when their centres lie farther from each other along an
    // axis than both reaches together.
    for (int i = 0; i < 3; ++i)
        if (std::fabs(t[i]) > ea[i] + eb[0] * ar[i][0] + eb[1] * ar[i][1] + eb[2] * ar[i][2]) return false;
    // Face axes of b, with the centre distance turned into b's frame.
    for (int j = 0; j < 3; ++j) {
        float tj = t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j];
        if (std::fabs(tj) > eb[j] + ea[0] * ar[0][j] + ea[1] * ar[1][j] + ea[2] * ar[2][j]) return false;
    }
    // The nine cross products of an axis of a with one of b; they separate boxes that pass each
    // other edge to edge, which no face axis shows.
    for (int i = 0; i < 3; ++i) {
        int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            float ra = ea[i1] * ar[i2][j] + ea[i2] * ar[i1][j];
            float rb = eb[j1] * ar[i][j2] + eb[j2] * ar[i][j1];
            if (std::fabs(t[i2] * r[i1][j] - t[i1] * r[i2][j]) > ra + rb) return false;
        }
    }
    return true;
}

bool SphereOverlaps(Vec3 center, float radius, const Obb& box) {
    return (box.ClosestPoint(center) - center).LengthSq() <= radius * radius;
}

bool SegmentHits(Vec3 p0, Vec3 p1, const Obb& box) {
    Vec3 a = box.ToLocal(p0);
    Vec3 b = box.ToLocal(p1);
    Vec3 d = b - a;
    // The part of the segment still inside, cut down by one pair of faces at a time: from x = -3
    // to 3 against a half extent of 1 it shrinks to 1/3 to 2/3.
    float t0 = 0, t1 = 1;
    const float* pa = &a.x;
    const float* pd = &d.x;
    const float* h = &box.half.x;
    for (int i = 0; i < 3; ++i) {
        // Running parallel to these faces, the segment is between them for its whole length or not
        // at all; dividing would blow up.
        if (std::fabs(pd[i]) < 1e-9f) {
            if (pa[i] < -h[i] || pa[i] > h[i]) return false;
            continue;
        }
        float inv = 1.0f / pd[i];
        float ta = (-h[i] - pa[i]) * inv, tb = (h[i] - pa[i]) * inv;
        if (ta > tb) std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
        if (t0 > t1) return false;
    }
    return true;
}

} // namespace cv
