/*
 * Reduces a radius, height and axis under a scale to one radius and one half height. Scaled does
 * this for both the Bullet shape and the local box, so the two agree, and each setter registers
 * the collider again through Rebuild.
 */
#include "engine/physics/CapsuleCollider.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>

#include "engine/core/Registry.h"

namespace cv {

void CapsuleCollider::SetRadius(float r) {
    radius_ = r;
    Rebuild();
}
void CapsuleCollider::SetHeight(float h) {
    height_ = h;
    Rebuild();
}
void CapsuleCollider::SetDirection(int axis) {
    direction_ = std::clamp(axis, 0, 2);
    Rebuild();
}

void CapsuleCollider::Scaled(Vec3 scale, float& radius, float& halfHeight) const {
    const float* s = &scale.x;
    int a = std::clamp(direction_, 0, 2);
    // The section has to stay round, so the larger of the two cross scales wins: axis 1, scale (2,
    // 3, 1) and radius 0.5 give a radius of 1.
    float side = std::max(s[(a + 1) % 3], s[(a + 2) % 3]);
    radius = std::max(radius_ * side, 1e-3f);
    // A capsule shorter than its two caps becomes a sphere; without this MakeShape would get a
    // negative cylinder length.
    halfHeight = std::max(height_ * s[a] * 0.5f, radius);
}

void CapsuleCollider::LocalBox(Vec3 scale, Vec3& center, Vec3& half) const {
    float r, h;
    Scaled(scale, r, h);
    center = Center();
    half = {r, r, r};
    (&half.x)[std::clamp(direction_, 0, 2)] = h;
}

std::unique_ptr<btCollisionShape> CapsuleCollider::MakeShape(Vec3 scale) {
    float r, h;
    Scaled(scale, r, h);
    // Bullet takes the length between the cap centres: h = 1 and r = 0.5 leave a cylinder of 1.
    float cylinder = 2 * (h - r);
    switch (std::clamp(direction_, 0, 2)) {
    case 0:
        return std::make_unique<btCapsuleShapeX>(r, cylinder);
    case 2:
        return std::make_unique<btCapsuleShapeZ>(r, cylinder);
    default:
        return std::make_unique<btCapsuleShape>(r, cylinder);
    }
}

CV_REGISTER_CLASS(CapsuleCollider) {
    r.Priority(-1000);
    r.Property<Vec3>(
        "center", [](CapsuleCollider& c) { return c.Center(); },
        [](CapsuleCollider& c, Vec3 v) { c.SetCenter(v); });
    r.Property<float>(
        "radius", [](CapsuleCollider& c) { return c.Radius(); },
        [](CapsuleCollider& c, float v) { c.SetRadius(v); });
    r.Property<float>(
        "height", [](CapsuleCollider& c) { return c.Height(); },
        [](CapsuleCollider& c, float v) { c.SetHeight(v); });
    r.Property<bool>(
        "isTrigger", [](CapsuleCollider& c) { return c.IsTrigger(); },
        [](CapsuleCollider& c, bool v) { c.SetTrigger(v); });
}

} // namespace cv
