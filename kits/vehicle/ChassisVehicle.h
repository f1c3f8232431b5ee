#pragma once
// Bullet's raycast vehicle, resting while its chassis is kinematic (a navigation agent drives it) or out of
// the simulation (its object inactive): there is nothing for the wheels to push then.
#include <btBulletDynamicsCommon.h>

namespace cv {

class ChassisVehicle : public btRaycastVehicle {
public:
    using btRaycastVehicle::btRaycastVehicle;
    void updateAction(btCollisionWorld* world, btScalar step) override;
};

} // namespace cv
