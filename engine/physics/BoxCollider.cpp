/*
 * Turns a full size into half extents for a Bullet box and for the local box kept at registration.
 * MakeShape takes them from LocalBox, so the two agree.
 */
#include "engine/physics/BoxCollider.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>

#include "engine/core/Registry.h"
#include "engine/physics/BulletMath.h"

namespace cv {

void BoxCollider::SetSize(Vec3 s) {
    size_ = s;
    Rebuild();
}

void BoxCollider::LocalBox(Vec3 scale, Vec3& center, Vec3& half) const {
    center = Center();
    half = size_.Scaled(scale) * 0.5f;
    // Keeps a flat box from losing its volume: size (2, 0, 2) at scale 1 gives half extents (1,
    // 0.001, 1).
    half = {std::max(half.x, 1e-3f), std::max(half.y, 1e-3f), std::max(half.z, 1e-3f)};
}

std::unique_ptr<btCollisionShape> BoxCollider::MakeShape(Vec3 scale) {
    Vec3 c, half;
    LocalBox(scale, c, half);
    return std::make_unique<btBoxShape>(ToBt(half));
}

CV_REGISTER_CLASS(BoxCollider) {
    r.Priority(-1000);
    r.Property<Vec3>(
        "center", [](BoxCollider& b) { return b.Center(); }, [](BoxCollider& b, Vec3 v) { b.SetCenter(v); });
    r.Property<Vec3>(
        "size", [](BoxCollider& b) { return b.Size(); }, [](BoxCollider& b, Vec3 v) { b.SetSize(v); });
    r.Property<bool>(
        "isTrigger", [](BoxCollider& b) { return b.IsTrigger(); },
        [](BoxCollider& b, bool v) { b.SetTrigger(v); });
}

} // namespace cv
