/*
 * Turns a radius and an object's scale into a Bullet sphere and a matching local box, both sized
 * by ScaledRadius so that they agree; a new radius takes effect through Rebuild.
 */
#include "engine/physics/SphereCollider.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>

#include "engine/core/Registry.h"

namespace cv {

namespace {
float ScaledRadius(float r, Vec3 s) {
    // A sphere cannot stretch, so the largest axis wins: radius 0.5 at scale (1, 3, 2) gives 1.5.
    // Zero or negative results become 0.001.
    return std::max(r * std::max(s.x, std::max(s.y, s.z)), 1e-3f);
}
} // namespace

void SphereCollider::SetRadius(float r) {
    radius_ = r;
    Rebuild();
}

void SphereCollider::LocalBox(Vec3 scale, Vec3& center, Vec3& half) const {
    float r = ScaledRadius(radius_, scale);
    center = Center();
    half = {r, r, r};
}

std::unique_ptr<btCollisionShape> SphereCollider::MakeShape(Vec3 scale) {
    return std::make_unique<btSphereShape>(ScaledRadius(radius_, scale));
}

CV_REGISTER_CLASS(SphereCollider) {
    r.Priority(-1000);
    r.Property<Vec3>(
        "center", [](SphereCollider& c) { return c.Center(); },
        [](SphereCollider& c, Vec3 v) { c.SetCenter(v); });
    r.Property<float>(
        "radius", [](SphereCollider& c) { return c.Radius(); },
        [](SphereCollider& c, float v) { c.SetRadius(v); });
    r.Property<bool>(
        "isTrigger", [](SphereCollider& c) { return c.IsTrigger(); },
        [](SphereCollider& c, bool v) { c.SetTrigger(v); });
}

} // namespace cv
