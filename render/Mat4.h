/*
 * Builds and combines the transforms that place scene objects, and carries points and directions
 * through them. A pose normally starts in TRS, is chained with operator*, and is then read back
 * through Point, Dir or Column, or handed to GL through data. In a product the right-hand matrix
 * acts first, so parent * child is the order to write. Point and Dir skip the bottom row, so they
 * suit poses made of translation, rotation and scale, not a perspective projection.
 */
#pragma once
// Column-major 4x4 matrices in OpenGL's layout, for the renderer's own use (model matrices, the sun's view).
#include <array>
#include <cmath>

#include "engine/core/Math.h"

namespace cv::render {

struct Mat4 {
    // A fresh matrix is the identity, which is why {} can stand for it in Identity and in the
    // singular case of Inverse.
    std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    static Mat4 Identity() { return {}; }
    static Mat4 From(const std::array<float, 16>& a) {
        Mat4 r;
        r.m = a;
        return r;
    }
    // Element (row, col) lies at col * 4 + row, so the x translation, (0, 3), is m[12]. Callers
    // use mathematical row and column order and never see the layout.
    float& operator()(int row, int col) { return m[size_t(col * 4 + row)]; }
    float operator()(int row, int col) const { return m[size_t(col * 4 + row)]; }
    const float* data() const { return m.data(); }

    Mat4 operator*(const Mat4& b) const {
        Mat4 r;
        for (int c = 0; c < 4; ++c)
            for (int rr = 0; rr < 4; ++rr) {
                float s = 0;
                for (int k = 0; k < 4; ++k)
                    s += (*this)(rr, k) * b(k, c);
                r(rr, c) = s;
            }
        return r;
    }
    // Treats p as having w = 1, so the translation in m[12..14] is added. There is no divide by w.
    Vec3 Point(Vec3 p) const {
        return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
                m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
    }
    // Treats p as having w = 0, so translation drops out. Scale still applies, so a unit vector
    // may come back with another length.
    Vec3 Dir(Vec3 p) const {
        return {m[0] * p.x + m[4] * p.y + m[8] * p.z, m[1] * p.x + m[5] * p.y + m[9] * p.z,
                m[2] * p.x + m[6] * p.y + m[10] * p.z};
    }
    // For a TRS matrix, columns 0 to 2 are the object's axes, as long as its scale, and column 3
    // is its position.
    Vec3 Column(int c) const { return {m[size_t(c * 4)], m[size_t(c * 4 + 1)], m[size_t(c * 4 + 2)]}; }

    // Translation, rotation, scale: the pose of a scene object with its size.
    static Mat4 TRS(Vec3 t, Quat q, Vec3 s) {
        // Rotating the three scaled axes gives the matrix columns directly, which means scale
        // first, then rotation, then translation. With t = (5, 0, 0), no rotation and s = (2, 1,
        // 1), the point (1, 0, 0) lands on (7, 0, 0).
        Vec3 x = q * Vec3{s.x, 0, 0}, y = q * Vec3{0, s.y, 0}, z = q * Vec3{0, 0, s.z};
        Mat4 r;
        r.m = {x.x, x.y, x.z, 0, y.x, y.y, y.z, 0, z.x, z.y, z.z, 0, t.x, t.y, t.z, 1};
        return r;
    }
    static Mat4 Translate(Vec3 t) { return TRS(t, Quat::Identity(), {1, 1, 1}); }
    static Mat4 Scale(Vec3 s) { return TRS({}, Quat::Identity(), s); }

    // General inverse (cofactors); the identity when singular.
    Mat4 Inverse() const;
};

inline Mat4 Mat4::Inverse() const {
    const float* a = m.data();
    std::array<float, 16> inv{};
    // The cofactors are written straight into their transposed places, so dividing by the
    // determinant is all that is left to do.
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
             a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
             a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
             a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
              a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
             a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
             a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
             a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
              a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
             a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
             a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
              a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
              a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
             a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
             a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
              a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
              a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
    // Expands along the first column of the source, reusing four cofactors already worked out.
    float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    // The limit is absolute and the determinant shrinks with the cube of a uniform scale: a scale
    // of 1e-7 gives about 1e-21 and returns the identity.
    if (std::fabs(det) < 1e-20f) return {};
    Mat4 r;
    for (int i = 0; i < 16; ++i)
        r.m[size_t(i)] = inv[size_t(i)] / det;
    return r;
}

} // namespace cv::render
