#pragma once
// Rays and sphere sweeps through a Bullet world with exact tests for boxes (alone or inside a compound),
// which is nearly everything in a city; other shapes go to Bullet's own convex casts. Bullet casts a ray
// against a box by iterating a convex cast, which made rays the largest single cost of a frame.
// The results match Bullet's: closest hit first, a cast that starts inside a shape does not meet it.
#include <btBulletDynamicsCommon.h>

namespace cv {

class ShapeCasts {
  public:
    static void Ray(const btCollisionWorld& world, const btVector3& from, const btVector3& to,
                    btCollisionWorld::RayResultCallback& result);
    static void Sphere(const btCollisionWorld& world, btScalar radius, const btVector3& from,
                       const btVector3& to, btCollisionWorld::ConvexResultCallback& result);

    // In the box's own frame (centred, axis-aligned, half extents `half`), for a path from `from` to `to`:
    // the fraction of the path where it first meets the box and the box's outward normal there.
    static bool RayBox(const btVector3& from, const btVector3& to, const btVector3& half, btScalar& fraction,
                       btVector3& normal);
    // The same for a sphere of `radius` whose centre moves along the path; `point` is where it touches.
    static bool SphereBox(const btVector3& from, const btVector3& to, btScalar radius, const btVector3& half,
                          btScalar& fraction, btVector3& normal, btVector3& point);
};

} // namespace cv
