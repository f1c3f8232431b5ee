/*
 * Converts points between world, viewport and reference pixels, builds the renderer's matrices,
 * and keeps the list of enabled cameras. Rays, projected points and the projection matrix share
 * one half-angle tangent and aspect, so picking agrees with what is drawn. Cameras join a
 * process-wide list when enabled and leave it when disabled; AllEnabled filters and sorts that
 * list, and Main chooses from the result.
 */
#include "engine/camera/Camera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/input/Screen.h"

namespace cv {
namespace {
std::vector<Camera*>& Registered() {
    static std::vector<Camera*> all;
    return all;
}

float TanHalfFov(const Camera& c) {
    // The clamp keeps the half angle above 0 and below 90 degrees, so the tangent is finite and
    // callers can divide by it. 60 degrees gives about 0.577.
    return std::tan(Clamp(c.fieldOfView, 0.01f, 179.0f) * kDeg2Rad * 0.5f);
}
} // namespace

float Camera::Aspect() const {
    return aspectOverride > 0 ? aspectOverride : Screen::Aspect();
}

Ray Camera::ViewportPointToRay(float x, float y) const {
    float t = TanHalfFov(*this);
    // A point on the plane one unit ahead: with a 90 degree view and aspect 2, viewport (1, 0.5)
    // gives (2, 0, 1).
    Vec3 local{(2 * x - 1) * t * Aspect(), (2 * y - 1) * t, 1};
    Quat q = transform().Rotation();
    Ray r;
    // Scaled before normalizing: local z is 1, so the origin lands on the near plane even for rays
    // off the centre.
    r.origin = transform().Position() + q * (local * nearClipPlane);
    r.direction = (q * local).Normalized();
    return r;
}

Ray Camera::ScreenPointToRay(float px, float py) const {
    Vec2 v = Screen::CanvasToViewport({px, py});
    return ViewportPointToRay(v.x, v.y);
}

Vec3 Camera::WorldToViewportPoint(Vec3 p) const {
    Vec3 local = transform().Rotation().Inverse() * (p - transform().Position());
    // Keeps the division finite for a point level with the camera. The returned z is the untouched
    // distance, negative behind the camera, where x and y come out mirrored.
    float z = std::fabs(local.z) < 1e-6f ? (local.z < 0 ? -1e-6f : 1e-6f) : local.z;
    float t = TanHalfFov(*this);
    return {(local.x / (z * t * Aspect()) + 1) * 0.5f, (local.y / (z * t) + 1) * 0.5f, local.z};
}

Vec3 Camera::WorldToScreenPoint(Vec3 p) const {
    Vec3 v = WorldToViewportPoint(p);
    Vec2 size = Screen::CanvasSize();
    return {v.x * size.x, v.y * size.y, v.z};
}

Matrix4 Camera::ViewMatrix() const {
    Quat q = transform().Rotation();
    Vec3 right = q * Vec3::Right(), up = q * Vec3::Up(), fwd = q * Vec3::Forward();
    Vec3 pos = transform().Position();
    // Rows of the inverse pose are the camera's axes; the third is mirrored (eye z = -forward).
    Matrix4 m{};
    auto row = [&](int r, Vec3 axis, float sign) {
        m[0 * 4 + r] = sign * axis.x;
        m[1 * 4 + r] = sign * axis.y;
        m[2 * 4 + r] = sign * axis.z;
        m[3 * 4 + r] = -sign * Dot(axis, pos);
    };
    row(0, right, 1);
    row(1, up, 1);
    row(2, fwd, -1);
    m[15] = 1;
    return m;
}

Matrix4 Camera::ProjectionMatrix() const {
    float f = 1.0f / TanHalfFov(*this);
    float n = nearClipPlane, fa = farClipPlane;
    Matrix4 m{};
    m[0] = f / Aspect();
    m[5] = f;
    m[10] = (fa + n) / (n - fa);
    // Puts the distance ahead into clip w, which the perspective divide then uses.
    m[11] = -1;
    m[14] = 2 * fa * n / (n - fa);
    return m;
}

void Camera::OnEnable() {
    auto& all = Registered();
    // Enabling twice must not list a camera twice, or AllEnabled would return it twice.
    if (std::find(all.begin(), all.end(), this) == all.end()) all.push_back(this);
}

void Camera::OnDisable() {
    auto& all = Registered();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

std::vector<Camera*> Camera::AllEnabled() {
    std::vector<Camera*> out;
    for (Camera* c : Registered())
        if (c->IsActiveAndEnabled()) out.push_back(c);
    std::stable_sort(out.begin(), out.end(), [](Camera* a, Camera* b) {
        // The serial breaks depth ties, so the order does not depend on which camera was enabled
        // first.
        return a->depth != b->depth ? a->depth < b->depth : a->Serial() < b->Serial();
    });
    return out;
}

Camera* Camera::Main() {
    Camera* best = nullptr;
    for (Camera* c : AllEnabled()) {
        if (!best) {
            best = c;
            continue;
        }
        if (c->isMain != best->isMain) {
            if (c->isMain) best = c;
            continue;
        }
        // Strictly greater, so on equal depth the earlier camera in the sorted list stays.
        if (c->depth > best->depth) best = c;
    }
    return best;
}

CV_REGISTER_CLASS(Camera) {
    r.Field("fieldOfView", &Camera::fieldOfView);
    r.Field("nearClipPlane", &Camera::nearClipPlane);
    r.Field("farClipPlane", &Camera::farClipPlane);
    r.Field("depth", &Camera::depth);
    r.Field("isMain", &Camera::isMain);
}

} // namespace cv
