/*
 * Skips Bullet's wheel step unless the chassis can be pushed.
 */
#include "kits/vehicle/ChassisVehicle.h"

namespace cv {

void ChassisVehicle::updateAction(btCollisionWorld* world, btScalar step) {
    btRigidBody* chassis = getRigidBody();
    // A null broadphase handle means the body is in no world.
    if (!chassis->getBroadphaseHandle() || chassis->isStaticOrKinematicObject()) return;
    btRaycastVehicle::updateAction(world, step);
}

} // namespace cv
