#pragma once
// One scene's physics: a Bullet world stepped by exactly the engine's fixed step, the colliders and bodies of
// the scene, trigger and contact events, and queries. Added to its scene by the first collider or body.
//
// After each step: dynamic bodies write their pose to their transforms, then trigger enter/stay/exit and
// contact enter/exit go to every active and enabled component of the objects on both sides. A collider's
// events go to its own object and, when it belongs to a Rigidbody on another object, to that object as well.
// A trigger reports solid colliders of bodies and fixed solids that have moved (traffic cars); fixed solids
// that never moved (ground, buildings) and other triggers are not reported. Stay fires on every step of an
// overlap, the first one included. A collider that leaves (disabled, deactivated, destroyed) gets its exits
// at once, before it is gone. Contacts are reported between a dynamic body and anything solid, and between
// two kinematic bodies.
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/physics/PairTracker.h"
#include "engine/physics/RaycastHit.h"
#include "engine/physics/TriggerBroadphase.h"

namespace cv {

class Collider;
class Rigidbody;

class PhysicsWorld : public SceneSystem {
  public:
    PhysicsWorld();
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // The world of the object's scene, created on first use.
    static PhysicsWorld& For(GameObject& go);

    void FixedStep(float dt) override;
    // Applies transforms written by scripts to their bodies now (steps and queries do this themselves).
    void SyncTransforms();

    // Triggers are not hit (queries ignore triggers).
    bool Raycast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit& hit);
    bool SphereCast(Vec3 origin, float radius, Vec3 direction, float maxDistance, RaycastHit& hit);
    // Colliders that overlap the box, each once, in registration order; triggers only when asked.
    int OverlapBox(Vec3 center, Vec3 halfExtents, Quat rotation, std::vector<Collider*>& out,
                   bool includeTriggers = false);

    Vec3 Gravity() const;
    void SetGravity(Vec3 g);
    btDiscreteDynamicsWorld& Dynamics() { return *dynamics_; }
    // An action stepped with the world (a vehicle); onWorldGone runs if the world goes first.
    void AddAction(btActionInterface* action, std::function<void()> onWorldGone);
    void RemoveAction(btActionInterface* action);

    // Counts, for tests and benchmarks.
    uint64_t Steps() const { return steps_; }
    size_t ColliderCount() const { return colliders_.size(); }
    size_t TriggerCount() const { return triggers_.size(); }
    size_t BodyCount() const { return bodies_.size(); }
    size_t TriggerPairCount() const { return triggerPairs_.Size(); }
    size_t ContactPairCount() const { return contactPairs_.Size(); }
    // Moved fixed solids (traffic cars) in Bullet's world now, and how many times one went in.
    size_t SimulatedMoverCount() const { return awakeMovers_.size(); }
    uint64_t MoverWakes() const { return wakes_; }
    // Grid cell of the trigger tests, metres (about the size of a trigger zone).
    void SetTriggerCellSize(float metres) { broadphase_.SetCellSize(metres); }

  private:
    friend class Collider;
    friend class Rigidbody;
    struct ObjectLink;

    void Register(Collider& c);
    void Unregister(Collider& c, bool notify);
    void Register(Rigidbody& rb);
    void Unregister(Rigidbody& rb, bool notify);
    void BodySettingsChanged(Rigidbody& rb);
    void BodyFrameChanged(Rigidbody& rb);
    void CleanPairs(Rigidbody& rb);

    Rigidbody* FindBody(GameObject* go) const;
    void AdoptColliders(Rigidbody& rb, GameObject* go);
    void AttachSolid(Rigidbody& rb, Collider& c);
    void DetachSolid(Rigidbody& rb, Collider& c);
    void RefreshBody(Rigidbody& rb);
    void ConfigureBody(Rigidbody& rb);
    void AddFixed(Collider& c);
    void JoinTests(std::vector<Collider*>& list, Collider& c);
    void LeaveTests(std::vector<Collider*>& list, Collider& c);
    btTransform BodyFrame(const Rigidbody& rb) const;
    btTransform ColliderPose(const Collider& c) const;
    btTransform LocalInBody(const Collider& c, const Rigidbody& rb) const;

    ObjectLink& Link(GameObject* go);
    void Unlink(GameObject* go);
    void MarkDirty(ObjectLink* link);
    void SyncBody(Rigidbody& rb);
    void SyncSolid(Collider& c);

    void UpdateMovers();
    void Wake(Collider& c);
    void Sleep(Collider& c);
    void MarkSweeps();
    void WriteBack();
    void FindTriggers();
    void FindContacts();
    Collider* ColliderOf(const btCollisionObject* obj, int childIndex) const;
    void Dispatch();
    using Hook = void (Component::*)(Collider&);
    // With a tracker, delivery stops as soon as a callback ends the pair (an exit has gone out instead).
    void DeliverPair(Hook hook, Collider& a, GameObject* aBody, Collider& b, GameObject* bBody,
                     const PairTracker* live = nullptr, uint64_t key = 0);
    static void DeliverTo(GameObject* go, Collider& other, Hook hook, const PairTracker* live, uint64_t key);
    static GameObject* BodyObject(const Collider& c);
    static bool WantsStay(const GameObject* go);
    void DeliverExits(const std::vector<PhysicsEvent>& exits, Hook hook, const Collider& leaving,
                      GameObject* leavingBody);

    std::unique_ptr<btDefaultCollisionConfiguration> config_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btDbvtBroadphase> broadphaseBt_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<btDiscreteDynamicsWorld> dynamics_;

    uint32_t nextId_ = 0;
    uint64_t steps_ = 0;
    std::vector<Collider*> colliders_;
    std::vector<Collider*> triggers_;
    std::vector<Collider*> testedSolids_; // solids that triggers test: parts of bodies, moved fixed solids
    std::vector<Rigidbody*> bodies_;
    std::unordered_map<GameObject*, std::unique_ptr<ObjectLink>> links_;
    std::vector<ObjectLink*> dirty_;
    std::vector<Rigidbody*> teleported_;
    std::vector<Collider*> awakeMovers_; // moved fixed solids now in Bullet's world
    struct Probe {
        Aabb box;    // a dynamic body's bounds
        float ahead; // the way it goes in a short look ahead
    };
    std::vector<Probe> probes_;
    std::vector<Collider*> wakeList_;
    std::vector<Collider*> sweepers_; // solids of dynamic bodies testing their sweep this step
    uint64_t wakes_ = 0;
    std::vector<std::pair<btActionInterface*, std::function<void()>>> actions_;

    TriggerBroadphase broadphase_;
    std::vector<TriggerBroadphase::Hit> hits_;
    PairTracker triggerPairs_, contactPairs_;
    std::vector<PhysicsEvent> triggerEvents_, contactEvents_;
};

} // namespace cv
