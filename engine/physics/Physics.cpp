/*
 * Forwards scene queries to the physics world of the engine's active scene. Without an engine, a
 * scene or a world they report no hit, and OverlapBox still empties its list.
 */
#include "engine/physics/Physics.h"

#include "engine/core/Engine.h"
#include "engine/physics/PhysicsWorld.h"

namespace cv {

// Looked up for each query, so a change of the active scene takes effect with the next one.
PhysicsWorld* Physics::ActiveWorld() {
    Engine* e = Engine::Current();
    Scene* s = e ? e->ActiveScene() : nullptr;
    return s ? s->System<PhysicsWorld>() : nullptr;
}

bool Physics::Raycast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit& hit) {
    PhysicsWorld* w = ActiveWorld();
    return w && w->Raycast(origin, direction, maxDistance, hit);
}

// Runs the same closest-hit search and drops the details.
bool Physics::Raycast(Vec3 origin, Vec3 direction, float maxDistance) {
    RaycastHit hit;
    return Raycast(origin, direction, maxDistance, hit);
}

bool Physics::SphereCast(Vec3 origin, float radius, Vec3 direction, float maxDistance, RaycastHit& hit) {
    PhysicsWorld* w = ActiveWorld();
    return w && w->SphereCast(origin, radius, direction, maxDistance, hit);
}

int Physics::OverlapBox(Vec3 center, Vec3 halfExtents, Quat rotation, std::vector<Collider*>& out,
                        bool includeTriggers) {
    out.clear();
    PhysicsWorld* w = ActiveWorld();
    return w ? w->OverlapBox(center, halfExtents, rotation, out, includeTriggers) : 0;
}

} // namespace cv
