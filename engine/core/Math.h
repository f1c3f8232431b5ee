/*
 * Supplies small value types for points, directions and rotations, with the arithmetic inline and
 * the longer quaternion conversions defined in Math.cpp. In a product a * b applied to a vector, b
 * acts first, which is how Euler gets its order. Rotating a vector and Inverse both assume a unit
 * quaternion; Normalized restores that length after arithmetic has drifted.
 */
#pragma once
// Vectors and quaternions for the whole game. Axes: X right, Y up, Z forward; a positive yaw turns Z toward
// X. Euler angles are degrees, applied Z, then X, then Y (so yaw is outermost, as the scripts expect).
#include <cmath>

namespace cv {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDeg2Rad = kPi / 180.0f;
constexpr float kRad2Deg = 180.0f / kPi;

struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    Vec2 operator*(float s) const { return {x * s, y * s}; }
    Vec2 operator/(float s) const { return {x / s, y / s}; }
    // Exact comparison without tolerance: values reached by different arithmetic can differ in the
    // last bit, and NaN equals nothing.
    bool operator==(const Vec2&) const = default;
    float Length() const { return std::sqrt(x * x + y * y); }
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vec3 operator-() const { return {-x, -y, -z}; }
    Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    // There is no test for zero here; Normalized checks the length before it divides.
    Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vec3& operator+=(Vec3 o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    Vec3& operator-=(Vec3 o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    Vec3& operator*=(float s) {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    bool operator==(const Vec3&) const = default;
    float Length() const { return std::sqrt(x * x + y * y + z * z); }
    // Saves the square root, so compare it with a squared limit: a distance of 3 means 9 here.
    float LengthSq() const { return x * x + y * y + z * z; }
    Vec3 Normalized() const {
        float l = Length();
        // A vector too short to have a direction gives zero instead of NaN; LookRotation tests for
        // that zero result.
        return l > 1e-12f ? *this / l : Vec3{};
    }
    Vec3 Scaled(Vec3 o) const { return {x * o.x, y * o.y, z * o.z}; }
    static constexpr Vec3 Up() { return {0, 1, 0}; }
    static constexpr Vec3 Right() { return {1, 0, 0}; }
    static constexpr Vec3 Forward() { return {0, 0, 1}; }
};

inline float Dot(Vec3 a, Vec3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
// Order sets the sign: Cross(Up, Forward) is Right, while Cross(Forward, Up) is -Right.
inline Vec3 Cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float Distance(Vec3 a, Vec3 b) {
    return (a - b).Length();
}
// t is not clamped, so 1.5 goes half the distance past b; Slerp does clamp.
inline Vec3 Lerp(Vec3 a, Vec3 b, float t) {
    return a + (b - a) * t;
}
inline float Clamp01(float v) {
    return v < 0 ? 0 : (v > 1 ? 1 : v);
}
// Expects lo <= hi. NaN fails both comparisons and comes back unchanged.
inline float Clamp(float v, float lo, float hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}

// For a unit rotation x, y, z hold the axis times the sine of half the angle and w holds the
// cosine, so the default w = 1 means no turn.
struct Quat {
    float x = 0, y = 0, z = 0, w = 1;
    constexpr Quat() = default;
    constexpr Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    static constexpr Quat Identity() { return {}; }
    static Quat AngleAxis(float degrees, Vec3 axis);
    static Quat Euler(float xDeg, float yDeg, float zDeg);
    static Quat Euler(Vec3 e) { return Euler(e.x, e.y, e.z); }
    static Quat LookRotation(Vec3 forward, Vec3 up = Vec3::Up());
    Quat operator*(const Quat& o) const;
    Vec3 operator*(Vec3 v) const;
    // Compares components, so q and -q differ although they turn alike; Angle treats them as the
    // same.
    bool operator==(const Quat&) const = default;
    // Negating the vector part gives the inverse only at unit length; there is no division by the
    // squared norm.
    Quat Inverse() const { return {-x, -y, -z, w}; }
    float Norm() const { return std::sqrt(x * x + y * y + z * z + w * w); }
    Quat Normalized() const;
    // Euler angles in degrees, each in [0, 360).
    Vec3 EulerAngles() const;
};

inline float Dot(const Quat& a, const Quat& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}

// Inline: every transform, box and ray goes through these several times a frame.
inline Quat Quat::operator*(const Quat& o) const {
    return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
            w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
}

inline Vec3 Quat::operator*(Vec3 v) const {
    Vec3 u{x, y, z};
    // Same result as q * v * inverse(q) for a unit q, with two cross products. For 90 degrees
    // about Up and v = Forward: t = (1.414, 0, 0), t * w = (1, 0, 0), Cross(u, t) = (0, 0, -1),
    // and the sum is Right.
    Vec3 t = Cross(u, v) * 2.0f;
    return v + t * w + Cross(u, t);
}

inline Quat Quat::Normalized() const {
    float n = Norm();
    if (n < 1e-12f) return Identity();
    return {x / n, y / n, z / n, w / n};
}
Quat Slerp(Quat a, Quat b, float t);
float Angle(const Quat& a, const Quat& b);

} // namespace cv
