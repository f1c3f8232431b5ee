#pragma once
// The wheels' suspension rays: they hit every solid collider of the world except the vehicle's own chassis
// (Bullet's default caster skips fixed colliders and can hit the chassis the rays start in).
#include <btBulletDynamicsCommon.h>

namespace cv {

class WheelRaycaster : public btVehicleRaycaster {
public:
    WheelRaycaster(btDynamicsWorld& world, const btCollisionObject* chassis)
        : world_(world), chassis_(chassis) {}
    void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override;

private:
    btDynamicsWorld& world_;
    const btCollisionObject* chassis_;
};

} // namespace cv
