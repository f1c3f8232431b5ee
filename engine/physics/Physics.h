#pragma once
// Scene queries on the active scene's physics world. Queries do not hit triggers (as a default "ignore
// triggers" setting would); a ray or sweep that starts inside a collider does not hit that collider.
// Distances are capped at kMaxDistance, which stands for "unlimited".
#include <vector>

#include "engine/core/Math.h"
#include "engine/physics/RaycastHit.h"

namespace cv {

class Collider;
class PhysicsWorld;

class Physics {
public:
    static constexpr float kMaxDistance = 1e5f;

    static bool Raycast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit& hit);
    static bool Raycast(Vec3 origin, Vec3 direction, float maxDistance = kMaxDistance);
    static bool SphereCast(Vec3 origin, float radius, Vec3 direction, float maxDistance, RaycastHit& hit);
    // Solid colliders overlapping the box (and triggers when asked); returns how many.
    static int OverlapBox(Vec3 center, Vec3 halfExtents, Quat rotation, std::vector<Collider*>& out,
                          bool includeTriggers = false);
    // The active scene's world, or null when it has none.
    static PhysicsWorld* ActiveWorld();
};

} // namespace cv
