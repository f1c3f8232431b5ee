/*
 * Builds rotations from an axis and angle, from Euler degrees or from a view direction, reads
 * Euler degrees back, and blends and compares rotations. AngleAxis is the base that Euler
 * multiplies together, and EulerAngles undoes exactly that Y * X * Z product, so the two must
 * change together. Inputs to asin and acos are kept in range against rounding.
 */
#include "engine/core/Math.h"

#include <algorithm>

namespace cv {

Quat Quat::AngleAxis(float degrees, Vec3 axis) {
    Vec3 n = axis.Normalized();
    // A quaternion stores half the angle: 90 degrees about Up gives h = 45 degrees, so y and w
    // both come to about 0.7071.
    float h = degrees * kDeg2Rad * 0.5f;
    float s = std::sin(h);
    return {n.x * s, n.y * s, n.z * s, std::cos(h)};
}

Quat Quat::Euler(float xDeg, float yDeg, float zDeg) {
    return AngleAxis(yDeg, Vec3::Up()) * AngleAxis(xDeg, Vec3::Right()) * AngleAxis(zDeg, Vec3::Forward());
}

static float Wrap360(float d) {
    d = std::fmod(d, 360.0f);
    // fmod keeps the sign of its input, so -90 stays -90 here and becomes 270.
    if (d < 0) d += 360.0f;
    // Adding 360 to a tiny negative value can round to exactly 360, which must become 0 to stay
    // inside [0, 360).
    if (d >= 360.0f) d -= 360.0f;
    return d;
}

Vec3 Quat::EulerAngles() const {
    Quat q = Normalized();
    // Inverse of Y * X * Z: rotation matrix elements read off the quaternion.
    float sinX = 2.0f * (q.w * q.x - q.y * q.z);
    sinX = Clamp(sinX, -1.0f, 1.0f);
    float ex, ey, ez;
    // Near a pitch of 90 degrees either way (beyond about 89.2), yaw and roll turn about the same
    // axis; roll is set to 0 and yaw takes the whole turn.
    if (std::fabs(sinX) > 0.9999f) {
        ex = std::asin(sinX);
        ey = std::atan2(-2.0f * (q.x * q.z - q.w * q.y), 1.0f - 2.0f * (q.y * q.y + q.z * q.z));
        ez = 0;
    } else {
        ex = std::asin(sinX);
        ey = std::atan2(2.0f * (q.x * q.z + q.w * q.y), 1.0f - 2.0f * (q.x * q.x + q.y * q.y));
        ez = std::atan2(2.0f * (q.x * q.y + q.w * q.z), 1.0f - 2.0f * (q.x * q.x + q.z * q.z));
    }
    return {Wrap360(ex * kRad2Deg), Wrap360(ey * kRad2Deg), Wrap360(ez * kRad2Deg)};
}

Quat Quat::LookRotation(Vec3 forward, Vec3 up) {
    Vec3 f = forward.Normalized();
    if (f.LengthSq() < 1e-12f) return Identity();
    Vec3 r = Cross(up, f).Normalized();
    // With the default up, looking straight up or down makes the cross product zero, so Right
    // stands in for it.
    if (r.LengthSq() < 1e-12f) r = Vec3::Right();
    Vec3 u = Cross(f, r);
    // Columns r, u, f form the rotation matrix.
    float m00 = r.x, m01 = u.x, m02 = f.x;
    float m10 = r.y, m11 = u.y, m12 = f.y;
    float m20 = r.z, m21 = u.z, m22 = f.z;
    float tr = m00 + m11 + m22;
    Quat q;
    // Each branch solves first for a component that is well away from zero; s is four times that
    // component, so the divisions stay stable. Identity has tr = 3, s = 4 and w = 1.
    if (tr > 0) {
        float s = std::sqrt(tr + 1.0f) * 2.0f;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q.Normalized();
}

Quat Slerp(Quat a, Quat b, float t) {
    t = Clamp01(t);
    float d = Dot(a, b);
    // q and -q are the same rotation; flipping b makes the blend take the shorter arc.
    if (d < 0) {
        b = {-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    // For nearly equal rotations sin(th) approaches zero and the weights below would divide by it,
    // so a straight blend is used.
    if (d > 0.9995f) {
        Quat r{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
        return r.Normalized();
    }
    float th = std::acos(d);
    float s = std::sin(th);
    float wa = std::sin((1 - t) * th) / s, wb = std::sin(t * th) / s;
    return Quat{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}
        .Normalized();
}

float Angle(const Quat& a, const Quat& b) {
    // fabs makes q and -q count as equal, and min keeps rounding from handing acos a value above
    // 1.
    float d = std::min(std::fabs(Dot(a.Normalized(), b.Normalized())), 1.0f);
    return 2.0f * std::acos(d) * kRad2Deg;
}

} // namespace cv
