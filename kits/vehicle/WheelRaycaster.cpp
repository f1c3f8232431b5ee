/*
 * Casts a wheel's suspension ray, takes the closest hit other than the chassis, and gives Bullet's
 * vehicle the point, unit normal, ray fraction and a body to treat as ground.
 */
#include "kits/vehicle/WheelRaycaster.h"

#include "engine/physics/ShapeCasts.h"

namespace cv {

namespace {
struct NotSelf : btCollisionWorld::ClosestRayResultCallback {
    NotSelf(const btVector3& from, const btVector3& to, const btCollisionObject* self)
        : ClosestRayResultCallback(from, to), self_(self) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        // Dropped before the exact shape test, so the chassis cannot hide the ground beneath it.
        if (proxy->m_clientObject == self_) return false;
        return ClosestRayResultCallback::needsCollision(proxy);
    }
    const btCollisionObject* self_;
};
} // namespace

void* WheelRaycaster::castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) {
    NotSelf cb(from, to, chassis_);
    ShapeCasts::Ray(world_, from, to, cb);
    if (!cb.hasHit() || !cb.m_collisionObject->hasContactResponse()) return nullptr;
    result.m_hitPointInWorld = cb.m_hitPointWorld;
    result.m_hitNormalInWorld = cb.m_hitNormalWorld.normalized();
    result.m_distFraction = cb.m_closestHitFraction;
    // Bullet reads the pointer as the ground's body: a fixed collider is a fixed body.
    if (auto* body = btRigidBody::upcast(const_cast<btCollisionObject*>(cb.m_collisionObject))) return body;
    // Returning null would mean no ground, so plain colliders share one zero-mass body that no
    // impulse can move.
    static btRigidBody fixedGround(0, nullptr, nullptr);
    return &fixedGround;
}

} // namespace cv
