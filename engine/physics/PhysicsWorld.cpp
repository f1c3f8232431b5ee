/*
 * Runs a scene's physics on Bullet and turns its overlaps into component callbacks. Solids below a
 * body become children of that body's compound shape; the others get a collision object of their
 * own. FixedStep brings changed transforms into Bullet, sleeps or wakes moved fixed solids, steps,
 * writes poses back, compares touching pairs with the last step's and delivers events last.
 * Queries bring transforms up to date too, then ask Bullet and, separately, the solids kept out of
 * it. Callbacks may remove colliders, so enters and stays are checked against the live pairs.
 */
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/ShapeCasts.h"

namespace cv {

namespace {
// Stored as the user index of a Bullet object; ColliderOf reads it to know which type the user
// pointer has.
constexpr int kUserCollider = 1;
constexpr int kUserBody = 2;
// Dynamic bodies meet everything; kinematic bodies meet dynamic and kinematic ones; fixed colliders meet
// dynamic bodies only (no work for traffic cars against the ground, or for the city against itself).
constexpr int kGroupDynamic = btBroadphaseProxy::DefaultFilter;
constexpr int kGroupStatic = btBroadphaseProxy::StaticFilter;
constexpr int kGroupKinematic = btBroadphaseProxy::KinematicFilter;
constexpr int kMaskDynamic = btBroadphaseProxy::AllFilter;
constexpr int kMaskStatic = kGroupDynamic;
constexpr int kMaskKinematic = kGroupDynamic | kGroupKinematic;
constexpr float kFriction = 0.6f;
constexpr float kMaxDistance = 1e5f;

// Compares squared distances, so differences up to about 1e-5 count as no move. The callers
// compare with the pose Bullet holds, so a slow drift adds up until it is noticed.
bool SamePose(const btTransform& a, const btTransform& b) {
    if ((a.getOrigin() - b.getOrigin()).length2() > 1e-10f) return false;
    for (int r = 0; r < 3; ++r)
        if ((a.getBasis()[r] - b.getBasis()[r]).length2() > 1e-10f) return false;
    return true;
}

// Puts the last element into the gap and tells it its new slot: taking slot 1 from A, B, C leaves
// A, C with C in slot 1. The leaving element may itself be the last one, so its slot is set to -1
// at the very end. A slot outside the list is ignored, which makes a second removal do nothing.
template <class T> void SwapRemove(std::vector<T*>& list, int& slot, int T::*slotOf) {
    if (slot < 0 || slot >= int(list.size())) return;
    T* last = list.back();
    list[size_t(slot)] = last;
    last->*slotOf = slot;
    list.pop_back();
    slot = -1;
}

// A ray does not hit the collider it starts in.
struct ClosestRay : btCollisionWorld::ClosestRayResultCallback {
    using ClosestRayResultCallback::ClosestRayResultCallback;
    // Child of a compound that was hit, for ColliderOf; -1 when Bullet names none.
    int child = -1;
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
        // Fraction 0 means the ray starts inside. Returning the unchanged closest fraction lets
        // Bullet go on to shapes farther along.
        if (r.m_hitFraction <= 0) return m_closestHitFraction;
        child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        return ClosestRayResultCallback::addSingleResult(r, normalInWorld);
    }
};

struct ClosestSweep : btCollisionWorld::ClosestConvexResultCallback {
    using ClosestConvexResultCallback::ClosestConvexResultCallback;
    int child = -1;
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
        // The same rule for a sweep: what the sphere already overlaps at its start does not stop
        // it.
        if (r.m_hitFraction <= 0) return m_closestHitFraction;
        child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        return ClosestConvexResultCallback::addSingleResult(r, normalInWorld);
    }
};
} // namespace

// The physics components of one scene object; its transform's change listener points here.
struct PhysicsWorld::ObjectLink {
    // The link lives as long as it has a body or a solid; Unlink frees it when both are gone.
    Rigidbody* body = nullptr;
    std::vector<Collider*> solids;
    // Place in dirty_, or -1; it keeps an object that moves several times between steps from being
    // listed twice.
    int dirtySlot = -1;
};

PhysicsWorld::PhysicsWorld()
    : config_(std::make_unique<btDefaultCollisionConfiguration>()),
      dispatcher_(std::make_unique<btCollisionDispatcher>(config_.get())),
      broadphaseBt_(std::make_unique<btDbvtBroadphase>()),
      solver_(std::make_unique<btSequentialImpulseConstraintSolver>()),
      dynamics_(std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphaseBt_.get(),
                                                          solver_.get(), config_.get())) {
    // Moving boxes get room ahead of them in the broadphase tree, so a traffic car moved every frame is
    // re-filed only every few metres.
    broadphaseBt_->setVelocityPrediction(1);
    dynamics_->setGravity(btVector3(0, -9.81f, 0));
    // Fixed colliders rest; the world updates their bounds only when their transform moves them.
    dynamics_->setForceUpdateAllAabbs(false);
}

PhysicsWorld::~PhysicsWorld() {
    // Owners of actions hear first that the world is going. Then the members leave without
    // callbacks.
    for (auto& a : actions_) {
        dynamics_->removeAction(a.first);
        if (a.second) a.second();
    }
    actions_.clear();
    // Unregister takes entries out of these lists, so the loops walk copies. A body takes its
    // colliders along, and the second copy is made after that.
    std::vector<Rigidbody*> bodies = bodies_;
    for (Rigidbody* rb : bodies)
        Unregister(*rb, false);
    std::vector<Collider*> colliders = colliders_;
    for (Collider* c : colliders)
        Unregister(*c, false);
}

PhysicsWorld& PhysicsWorld::For(GameObject& go) {
    return go.GetScene()->AddSystem<PhysicsWorld>();
}

Vec3 PhysicsWorld::Gravity() const {
    return FromBt(dynamics_->getGravity());
}

// Every Bullet body holds a gravity of its own. ConfigureBody hands over the new one and wakes
// sleeping bodies, which would otherwise hang where they are.
void PhysicsWorld::SetGravity(Vec3 g) {
    dynamics_->setGravity(ToBt(g));
    for (Rigidbody* rb : bodies_)
        ConfigureBody(*rb);
}

// The action stays the caller's. onWorldGone runs if the world is destroyed while the action is
// still in it; RemoveAction drops it without a call.
void PhysicsWorld::AddAction(btActionInterface* action, std::function<void()> onWorldGone) {
    dynamics_->addAction(action);
    actions_.emplace_back(action, std::move(onWorldGone));
}

void PhysicsWorld::RemoveAction(btActionInterface* action) {
    auto it = std::find_if(actions_.begin(), actions_.end(), [&](auto& a) { return a.first == action; });
    if (it == actions_.end()) return;
    dynamics_->removeAction(action);
    actions_.erase(it);
}

// ---- poses ----

btTransform PhysicsWorld::BodyFrame(const Rigidbody& rb) const {
    // Bullet places a body by its centre of mass, so com_, turned with the object, is added to the
    // position. WriteBack takes it off again.
    const Transform& t = rb.transform();
    Quat q = t.Rotation();
    return ToBt(t.Position() + q * rb.com_, q);
}

btTransform PhysicsWorld::ColliderPose(const Collider& c) const {
    const Transform& t = c.transform();
    return ToBt(t.TransformPoint(c.ShapeOffset()), t.Rotation());
}

// Takes the collider's world pose into the body's frame: with no rotation, a frame at (0, 1, 0)
// and a collider at (0, 3, 0) give a child at (0, 2, 0).
btTransform PhysicsWorld::LocalInBody(const Collider& c, const Rigidbody& rb) const {
    return BodyFrame(rb).inverse() * ColliderPose(c);
}

// ---- registration ----

Rigidbody* PhysicsWorld::FindBody(GameObject* go) const {
    // The nearest registered body wins, starting with the object itself. A body that is leaving
    // has already cleared world_ and is passed over.
    for (GameObject* g = go; g; g = g->Parent())
        for (auto& comp : g->Components())
            if (auto* rb = dynamic_cast<Rigidbody*>(comp.get()); rb && rb->world_ == this) return rb;
    return nullptr;
}

void PhysicsWorld::JoinTests(std::vector<Collider*>& list, Collider& c) {
    // One slot field serves both test lists, because a collider is in the trigger list or the
    // solid list but not in both.
    c.testSlot_ = int(list.size());
    list.push_back(&c);
}

void PhysicsWorld::LeaveTests(std::vector<Collider*>& list, Collider& c) {
    // Read before SwapRemove resets the slot and shortens the list; the grid below needs both old
    // places.
    const int slot = c.testSlot_, last = int(list.size()) - 1;
    SwapRemove(list, c.testSlot_, &Collider::testSlot_);
    if (&list != &testedSolids_ || slot < 0) return;
    // The grid files solids by their place in the list: the leaving one is gone from it at once, and the
    // one that moved into its place is filed there.
    broadphase_.Forget(uint32_t(slot));
    if (slot != last) {
        broadphase_.Forget(uint32_t(last));
        broadphase_.File(uint32_t(slot), *testedSolids_[size_t(slot)]);
    }
    broadphase_.Truncate(testedSolids_.size());
}

void PhysicsWorld::Register(Collider& c) {
    if (c.world_) return;
    c.world_ = this;
    // A new id for each registration, so pairs from before a Rebuild do not match later ones.
    // Bodies draw from the same counter, since FindTriggers puts the id of either a body or a
    // collider into its keys.
    c.id_ = ++nextId_;
    Vec3 s = c.transform().LossyScale();
    // Bullet gets absolute scales: a mirrored object with scale (-1, 1, 1) collides as (1, 1, 1).
    c.scale_ = {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
    c.unitScale_ = c.scale_ == Vec3{1, 1, 1};
    c.shape_ = c.MakeShape(c.scale_);
    if (c.shape_) c.shape_->setUserPointer(&c);
    c.LocalBox(c.scale_, c.localCenter_, c.localHalf_);
    // Makes the next RefreshBox compute the box even if the transform has not moved since the last
    // registration.
    c.boxVersion_ = ~0u;
    c.sweeping_ = false;
    c.moved_ = false;
    c.dormant_ = false;
    c.moverSlot_ = -1;
    // Fixes the role for this registration. SetTrigger changes isTrigger_ before it rebuilds, and
    // Unregister must still leave the lists joined here.
    c.asTrigger_ = c.isTrigger_;
    c.allSlot_ = int(colliders_.size());
    colliders_.push_back(&c);
    if (c.asTrigger_) {
        // A trigger knows its body so that events reach it, but it adds no child to the compound.
        c.attached_ = FindBody(c.gameObject());
        if (c.attached_) c.attached_->colliders_.push_back(&c);
        JoinTests(triggers_, c);
        return;
    }
    if (!c.shape_) return; // an empty mesh: nothing to collide with
    Rigidbody* rb = c.kind_ == ColliderKind::Mesh ? nullptr : FindBody(c.gameObject());
    // Solids of a body are tested against triggers from the start; a fixed one joins those tests
    // in SyncSolid, once it has moved.
    if (rb) {
        AttachSolid(*rb, c);
        JoinTests(testedSolids_, c);
    } else {
        AddFixed(c);
    }
    // From here on changes of the transform reach SyncSolid. Triggers need no link, as nothing of
    // theirs is posed in Bullet.
    Link(c.gameObject()).solids.push_back(&c);
}

void PhysicsWorld::Unregister(Collider& c, bool notify) {
    if (c.world_ != this) return;
    // The pairs are taken out while the collider is still complete, but the exits go out at the
    // end, when it has left every list and callbacks may register or remove others.
    std::vector<PhysicsEvent> triggerExits, contactExits;
    triggerPairs_.Remove(&c, triggerExits);
    contactPairs_.Remove(&c, contactExits);
    Rigidbody* rb = c.attached_;
    // Kept for the exits, since attached_ is cleared before they are delivered.
    GameObject* body = rb ? rb->gameObject() : nullptr;

    if (c.testSlot_ >= 0) LeaveTests(c.asTrigger_ ? triggers_ : testedSolids_, c);
    if (rb) {
        if (c.asTrigger_) {
            auto& l = rb->colliders_;
            l.erase(std::remove(l.begin(), l.end(), &c), l.end());
        } else {
            DetachSolid(*rb, c);
        }
    }
    if (c.moverSlot_ >= 0) SwapRemove(awakeMovers_, c.moverSlot_, &Collider::moverSlot_);
    if (c.object_) {
        // A dormant solid is out of Bullet's world already.
        if (!c.dormant_) dynamics_->removeCollisionObject(c.object_.get());
        c.object_.reset();
    }
    c.dormant_ = false;
    if (auto it = links_.find(c.gameObject()); it != links_.end()) {
        auto& l = it->second->solids;
        l.erase(std::remove(l.begin(), l.end(), &c), l.end());
        Unlink(c.gameObject());
    }
    SwapRemove(colliders_, c.allSlot_, &Collider::allSlot_);
    // Freed only now, after the compound and the collision object that pointed to it have let go.
    c.shape_.reset();
    c.attached_ = nullptr;
    c.childIndex_ = -1;
    c.sweeping_ = false;
    c.world_ = nullptr;

    if (notify) {
        DeliverExits(triggerExits, &Component::OnTriggerExit, c, body);
        DeliverExits(contactExits, &Component::OnCollisionExit, c, body);
    }
}

void PhysicsWorld::Register(Rigidbody& rb) {
    if (rb.world_) return;
    rb.world_ = this;
    rb.id_ = ++nextId_;
    rb.slot_ = int(bodies_.size());
    bodies_.push_back(&rb);
    // The current, interpolated and motion state poses all start at the transform, so the first
    // step sees no motion from an older place.
    btTransform t = BodyFrame(rb);
    rb.body_->setWorldTransform(t);
    rb.body_->setInterpolationWorldTransform(t);
    rb.motion_->setWorldTransform(t);
    rb.body_->setUserIndex(kUserBody);
    Link(rb.gameObject()).body = &rb;
    // Colliders may have registered before their body, as fixed ones or as parts of a body further
    // up; they move over to this one, so the order of enabling does not matter.
    AdoptColliders(rb, rb.gameObject());
    RefreshBody(rb);
}

void PhysicsWorld::AdoptColliders(Rigidbody& rb, GameObject* go) {
    const auto& comps = go->Components();
    // The size is read again each round, because the exits that Unregister delivers may change the
    // components.
    for (size_t i = 0; i < comps.size(); ++i) {
        auto* c = dynamic_cast<Collider*>(comps[i].get());
        if (!c || c->world_ != this || c->attached_ == &rb) continue;
        if (c->kind_ == ColliderKind::Mesh && !c->asTrigger_) continue;
        Unregister(*c, true);
        Register(*c);
    }
    for (int i = 0; i < go->ChildCount(); ++i) {
        GameObject* child = go->Child(i);
        // A child with a registered body of its own keeps everything below it.
        if (Rigidbody* own = child->GetComponent<Rigidbody>(); own && own->world_ == this) continue;
        AdoptColliders(rb, child);
    }
}

void PhysicsWorld::Unregister(Rigidbody& rb, bool notify) {
    if (rb.world_ != this) return;
    // When only the body goes (disabled), its colliders stay and become fixed or join a body further up.
    GameObject* go = rb.gameObject();
    bool keepColliders = notify && go->ActiveInHierarchy() && !go->IsDestroyed();
    // Out of the world first: colliders that callbacks register meanwhile do not join a leaving body.
    rb.world_ = nullptr;
    // A copy, because each Unregister takes its collider out of the body's own list. It also
    // serves below to register them again.
    std::vector<Collider*> cols = rb.colliders_;
    for (Collider* c : cols)
        Unregister(*c, notify);
    if (rb.inWorld_) {
        dynamics_->removeRigidBody(rb.body_.get());
        rb.inWorld_ = false;
    }
    SwapRemove(bodies_, rb.slot_, &Rigidbody::slot_);
    // SyncTransforms must not find a body here that has left.
    teleported_.erase(std::remove(teleported_.begin(), teleported_.end(), &rb), teleported_.end());
    if (auto it = links_.find(go); it != links_.end()) {
        it->second->body = nullptr;
        Unlink(go);
    }
    rb.colliders_.clear();
    // Exit callbacks ran in between, so a collider may have registered already or been disabled;
    // both are asked again.
    if (keepColliders)
        for (Collider* c : cols)
            if (!c->world_ && c->IsActiveAndEnabled()) Register(*c);
}

void PhysicsWorld::AttachSolid(Rigidbody& rb, Collider& c) {
    rb.compound_->addChildShape(LocalInBody(c, rb), c.shape_.get());
    c.childIndex_ = rb.compound_->getNumChildShapes() - 1;
    c.attached_ = &rb;
    rb.colliders_.push_back(&c);
    // Inertia, sweep radius and bounds depend on the whole compound, so they are worked out again
    // after each new child.
    RefreshBody(rb);
}

void PhysicsWorld::DetachSolid(Rigidbody& rb, Collider& c) {
    rb.compound_->removeChildShape(c.shape_.get());
    auto& l = rb.colliders_;
    l.erase(std::remove(l.begin(), l.end(), &c), l.end());
    // Removal moves the last child into the freed place.
    for (Collider* o : l) {
        if (o->asTrigger_) continue;
        for (int i = 0; i < rb.compound_->getNumChildShapes(); ++i)
            if (rb.compound_->getChildShape(i) == o->shape_.get()) o->childIndex_ = i;
    }
    RefreshBody(rb);
}

// Bullet takes the filter group and mask when a body is added, so a change between kinematic and
// dynamic needs it taken out and put back. A body without solid children stays out and is not
// simulated.
void PhysicsWorld::RefreshBody(Rigidbody& rb) {
    btRigidBody* b = rb.body_.get();
    if (rb.inWorld_) {
        dynamics_->removeRigidBody(b);
        rb.inWorld_ = false;
    }
    ConfigureBody(rb);
    if (rb.world_ == this && rb.compound_->getNumChildShapes() > 0) {
        if (rb.kinematic_)
            dynamics_->addRigidBody(b, kGroupKinematic, kMaskKinematic);
        else
            dynamics_->addRigidBody(b, kGroupDynamic, kMaskDynamic);
        rb.inWorld_ = true;
    }
}

void PhysicsWorld::ConfigureBody(Rigidbody& rb) {
    btRigidBody* b = rb.body_.get();
    bool hasShape = rb.compound_->getNumChildShapes() > 0;
    btVector3 inertia(0, 0, 0);
    // Mass 0 tells Bullet that no force or contact can push this body.
    if (rb.kinematic_) {
        b->setMassProps(0, inertia);
    } else {
        // With no shape there is no volume to derive the inertia from, so the mass stands in: 10
        // gives (10, 10, 10).
        if (hasShape)
            rb.compound_->calculateLocalInertia(rb.mass_, inertia);
        else
            inertia = btVector3(1, 1, 1) * rb.mass_;
        b->setMassProps(rb.mass_, inertia);
    }
    // Read after setMassProps, which sets or clears the static flag according to the mass; just
    // the kinematic flag is changed here.
    int flags = b->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
    if (rb.kinematic_) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    b->setCollisionFlags(flags);
    b->updateInertiaTensor();
    b->setAngularFactor(rb.freezeRotation_ ? 0.0f : 1.0f);
    b->setDamping(rb.drag_, rb.angularDrag_);
    // Bullet gives the world's gravity to a body that is added, unless the flag forbids it;
    // without the flag the zero set below would be overwritten.
    if (rb.useGravity_ && !rb.kinematic_) {
        b->setFlags(b->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        b->setGravity(dynamics_->getGravity());
    } else {
        b->setFlags(b->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        b->setGravity(btVector3(0, 0, 0));
    }
    // An ordinary state change leaves DISABLE_DEACTIVATION in place, so it takes a forced one to
    // let the body sleep again once neither reason holds.
    if (rb.kinematic_ || rb.neverSleep_)
        b->forceActivationState(DISABLE_DEACTIVATION);
    else if (b->getActivationState() == DISABLE_DEACTIVATION)
        b->forceActivationState(ACTIVE_TAG);
    b->activate(true);
    // Clears the speed left over from the time as a dynamic body.
    if (rb.kinematic_) {
        b->setLinearVelocity(btVector3(0, 0, 0));
        b->setAngularVelocity(btVector3(0, 0, 0));
    }
    // Small fast bodies sweep their motion against solids (a thrown ball through a thin wall).
    if (hasShape && !rb.kinematic_) {
        btVector3 lo, hi;
        rb.compound_->getAabb(btTransform::getIdentity(), lo, hi);
        // Half of the thinnest side: a box of 0.2 by 1 by 1 gives 0.1. Bullet then sweeps a sphere
        // of 0.08 whenever one step moves the body farther than 0.1.
        btScalar r = 0.5f * (hi - lo)[(hi - lo).minAxis()];
        b->setCcdMotionThreshold(r);
        b->setCcdSweptSphereRadius(0.8f * r);
    }
}

void PhysicsWorld::BodySettingsChanged(Rigidbody& rb) {
    RefreshBody(rb);
}

void PhysicsWorld::BodyFrameChanged(Rigidbody& rb) {
    btTransform t = BodyFrame(rb);
    rb.body_->setWorldTransform(t);
    rb.body_->setInterpolationWorldTransform(t);
    rb.motion_->setWorldTransform(t);
    // Children are stored relative to the body frame. When the frame shifts, their local poses
    // have to change the other way, or the solids would move in the world.
    for (Collider* c : rb.colliders_)
        if (!c->asTrigger_ && c->childIndex_ >= 0)
            rb.compound_->updateChildTransform(c->childIndex_, LocalInBody(*c, rb), false);
    // The updates above pass false to put off the bounds, which are then worked out once for all
    // children.
    rb.compound_->recalculateLocalAabb();
    RefreshBody(rb);
}

void PhysicsWorld::CleanPairs(Rigidbody& rb) {
    if (!rb.inWorld_ || !rb.body_->getBroadphaseHandle()) return;
    // Throws away the collision data cached for each overlapping pair of this body, contacts
    // included; the next step builds it anew.
    dynamics_->getBroadphase()->getOverlappingPairCache()->cleanProxyFromPairs(
        rb.body_->getBroadphaseHandle(), dispatcher_.get());
}

void PhysicsWorld::AddFixed(Collider& c) {
    auto obj = std::make_unique<btCollisionObject>();
    obj->setCollisionShape(c.shape_.get());
    obj->setWorldTransform(ColliderPose(c));
    obj->setUserPointer(&c);
    obj->setUserIndex(kUserCollider);
    obj->setFriction(kFriction);
    dynamics_->addCollisionObject(obj.get(), kGroupStatic, kMaskStatic);
    // Bullet skips a pair when both sides are inactive. An awake body still collides with a
    // sleeping fixed object.
    obj->forceActivationState(ISLAND_SLEEPING);
    c.object_ = std::move(obj);
}

// ---- moved transforms ----

PhysicsWorld::ObjectLink& PhysicsWorld::Link(GameObject* go) {
    auto& slot = links_[go];
    if (!slot) {
        slot = std::make_unique<ObjectLink>();
        // The listener keeps this plain pointer. It stays good while the map grows, as the link is
        // allocated on its own, and Unlink removes the listener before it frees the link.
        ObjectLink* l = slot.get();
        go->transform().SetChangeListener([this, l] { MarkDirty(l); });
    }
    return *slot;
}

void PhysicsWorld::Unlink(GameObject* go) {
    auto it = links_.find(go);
    if (it == links_.end()) return;
    ObjectLink* l = it->second.get();
    if (l->body || !l->solids.empty()) return;
    // A link still waiting in dirty_ has to leave it before it is freed, or the next
    // SyncTransforms would use a dead pointer.
    if (l->dirtySlot >= 0) {
        ObjectLink* last = dirty_.back();
        dirty_[size_t(l->dirtySlot)] = last;
        last->dirtySlot = l->dirtySlot;
        dirty_.pop_back();
    }
    go->transform().SetChangeListener(nullptr);
    links_.erase(it);
}

void PhysicsWorld::MarkDirty(ObjectLink* l) {
    if (l->dirtySlot >= 0) return;
    l->dirtySlot = int(dirty_.size());
    dirty_.push_back(l);
}

// Comes before each step and query, so that Bullet sees what scripts have written to transforms
// since the last one.
void PhysicsWorld::SyncTransforms() {
    for (size_t i = 0; i < dirty_.size(); ++i) {
        ObjectLink* l = dirty_[i];
        l->dirtySlot = -1;
        if (l->body) SyncBody(*l->body);
        for (Collider* c : l->solids)
            SyncSolid(*c);
    }
    dirty_.clear();
    if (teleported_.empty()) return;
    // The callbacks come last, when every body is where its transform says.
    for (size_t i = 0; i < teleported_.size(); ++i) {
        // The distance runs from the place before the first write to where the body is now, so
        // several writes in a row count as one jump.
        Rigidbody* rb = teleported_[i];
        if (rb->world_ == this && rb->onTeleported)
            rb->onTeleported(
                (FromBt(rb->body_->getWorldTransform().getOrigin()) - rb->teleportFrom_).Length());
    }
    teleported_.clear();
}

void PhysicsWorld::SyncBody(Rigidbody& rb) {
    btTransform target = BodyFrame(rb);
    btRigidBody* b = rb.body_.get();
    // A transform that merely holds what WriteBack stored matches Bullet's pose, so the
    // simulation's own motion is not taken for a teleport.
    if (SamePose(b->getWorldTransform(), target)) return;
    // While the body waits in teleported_, a further move must neither overwrite the starting
    // point nor list it twice.
    bool firstWrite = std::find(teleported_.begin(), teleported_.end(), &rb) == teleported_.end();
    if (!rb.kinematic_ && firstWrite) rb.teleportFrom_ = FromBt(b->getWorldTransform().getOrigin());
    b->setWorldTransform(target);
    rb.motion_->setWorldTransform(target);
    // A kinematic body keeps its old interpolated pose, because Bullet derives the velocity with
    // which it pushes others from the difference between the two.
    if (!rb.kinematic_) {
        // A teleport: no sweep through the space in between, no stale contacts.
        b->setInterpolationWorldTransform(target);
        b->activate(true);
        CleanPairs(rb);
        for (Collider* c : rb.colliders_)
            c->sweeping_ = false;
        if (firstWrite) teleported_.push_back(&rb);
    }
    if (rb.inWorld_) dynamics_->updateSingleAabb(b);
}

void PhysicsWorld::SyncSolid(Collider& c) {
    if (c.attached_) {
        Rigidbody& rb = *c.attached_;
        // A collider on the body's own object cannot move relative to it; only those on objects
        // below can.
        if (c.gameObject() == rb.gameObject() || c.childIndex_ < 0) return;
        btTransform local = LocalInBody(c, rb);
        // A child that was just carried along by its body still has the same local pose, and the
        // work ends here.
        if (SamePose(rb.compound_->getChildTransform(c.childIndex_), local)) return;
        rb.compound_->updateChildTransform(c.childIndex_, local, true);
        if (rb.inWorld_) dynamics_->updateSingleAabb(rb.body_.get());
        return;
    }
    if (!c.object_) return;
    if (c.dormant_) {
        // Out of Bullet: only the grid follows it, so that queries meet it where it is. Filed at every move,
        // so the trigger tests need not look at it again.
        broadphase_.File(uint32_t(c.testSlot_), c, true);
        return;
    }
    const Transform& tf = c.transform();
    Vec3 p = tf.TransformPoint(c.ShapeOffset());
    Quat q = tf.Rotation();
    btTransform t = ToBt(p, q);
    if (SamePose(c.object_->getWorldTransform(), t)) return;
    c.object_->setWorldTransform(t);
    // A primitive's box is centred where its shape is: no need to work the pose out again.
    if (c.kind_ != ColliderKind::Mesh) c.SetBox(p, q);
    dynamics_->updateSingleAabb(c.object_.get());
    // The first move turns a fixed solid into a mover: triggers test it from now on, and
    // UpdateMovers may take it out of Bullet.
    if (!c.moved_) {
        c.moved_ = true;
        // A mesh is left out of both lists, so it stays in Bullet's world and no trigger reports
        // it.
        if (c.kind_ != ColliderKind::Mesh) {
            JoinTests(testedSolids_, c);
            c.moverSlot_ = int(awakeMovers_.size());
            awakeMovers_.push_back(&c);
        }
    }
}

// ---- moved fixed solids in and out of Bullet ----

namespace {
// A moved fixed solid enters Bullet's world when a dynamic body comes within kWakeGap metres of it (plus the
// way the body covers in kLookahead seconds), and leaves it only beyond kSleepGap: a car at the edge does not
// go in and out.
constexpr float kWakeGap = 4.0f;
constexpr float kSleepGap = 8.0f;
// A body at 20 m/s looks 5 m ahead: solids wake within 9 m of its bounds and sleep again beyond 13
// m.
constexpr float kLookahead = 0.25f;

Aabb Grown(const Aabb& b, float by) {
    return {b.min - Vec3{by, by, by}, b.max + Vec3{by, by, by}};
}
} // namespace

void PhysicsWorld::Wake(Collider& c) {
    if (!c.dormant_ || !c.object_) return;
    c.dormant_ = false;
    // The collision object was not moved along while dormant, so it gets its pose before Bullet
    // files it.
    c.object_->setWorldTransform(ColliderPose(c));
    dynamics_->addCollisionObject(c.object_.get(), kGroupStatic, kMaskStatic);
    c.object_->forceActivationState(ISLAND_SLEEPING);
    c.moverSlot_ = int(awakeMovers_.size());
    awakeMovers_.push_back(&c);
    ++wakes_;
    // In Bullet its moves are not filed one by one: the trigger tests file it each step.
    broadphase_.File(uint32_t(c.testSlot_), c);
}

void PhysicsWorld::Sleep(Collider& c) {
    if (c.dormant_ || !c.object_) return;
    // The shape and the collision object are kept, as queries still test a dormant solid through
    // them.
    dynamics_->removeCollisionObject(c.object_.get());
    c.dormant_ = true;
    SwapRemove(awakeMovers_, c.moverSlot_, &Collider::moverSlot_);
    broadphase_.File(uint32_t(c.testSlot_), c, true);
}

void PhysicsWorld::UpdateMovers() {
    // Only dynamic bodies meet fixed solids in Bullet (kinematic ones never do).
    probes_.clear();
    for (Rigidbody* rb : bodies_) {
        if (!rb->inWorld_ || rb->kinematic_) continue;
        btVector3 lo, hi;
        rb->body_->getCollisionShape()->getAabb(rb->body_->getWorldTransform(), lo, hi);
        float ahead = rb->body_->getLinearVelocity().length() * kLookahead;
        // A speed that is not a finite number would spoil every distance below, so the body then
        // counts with its bounds alone.
        if (!std::isfinite(ahead)) ahead = 0;
        probes_.push_back({Aabb{FromBt(lo), FromBt(hi)}, ahead});
    }
    // Sleeping comes before waking. The sleep gap is wider than the wake gap, so nothing put to
    // sleep here is woken again in the same step.
    for (size_t i = 0; i < awakeMovers_.size();) {
        Collider& c = *awakeMovers_[i];
        c.RefreshBox();
        bool near = false;
        for (const Probe& p : probes_)
            near = near || Grown(p.box, kSleepGap + p.ahead).Overlaps(c.bounds_);
        if (near) {
            ++i;
            continue;
        }
        Sleep(c); // moves the last one into this place
    }
    for (const Probe& p : probes_) {
        const Aabb reach = Grown(p.box, kWakeGap + p.ahead);
        // Collected first, because Wake files the collider in the very grid being searched. One
        // near two bodies may be listed twice; the second Wake returns at once, as it is no longer
        // dormant.
        broadphase_.Overlapping(reach, [&](Collider& c) {
            if (!c.dormant_) return;
            c.RefreshBox();
            if (reach.Overlaps(c.bounds_)) wakeList_.push_back(&c);
        });
    }
    for (Collider* c : wakeList_)
        Wake(*c);
    wakeList_.clear();
}

// ---- the step ----

void PhysicsWorld::FixedStep(float dt) {
    // The order counts: UpdateMovers measures distances between poses that must be current, and
    // MarkSweeps has to note the box centres before the step moves them.
    SyncTransforms();
    UpdateMovers();
    MarkSweeps();
    // With 0 substeps Bullet advances by the whole dt in one go and carries no remainder over to
    // the next call.
    dynamics_->stepSimulation(dt, 0, dt);
    ++steps_;
    WriteBack();
    FindTriggers();
    FindContacts();
    // Both kinds of pairs have been gathered from the finished step by now, so a trigger callback
    // cannot change which contacts were found.
    triggerEvents_.clear();
    contactEvents_.clear();
    triggerPairs_.Commit(triggerEvents_, true);
    // Contacts ask for no stays; Dispatch relies on this and treats a contact event that is no
    // enter as an exit.
    contactPairs_.Commit(contactEvents_, false);
    Dispatch();
}

void PhysicsWorld::MarkSweeps() {
    sweepers_.clear();
    for (Rigidbody* rb : bodies_) {
        if (!rb->inWorld_ || rb->kinematic_) continue;
        for (Collider* c : rb->colliders_) {
            if (c->asTrigger_) continue;
            c->RefreshBox();
            // Start of the solid's path through this step. sweeping_ marks it as valid until
            // FindTriggers has used it or a teleport breaks the path.
            c->sweepFrom_ = c->box_.center;
            c->sweeping_ = true;
            sweepers_.push_back(c);
        }
    }
}

void PhysicsWorld::WriteBack() {
    for (Rigidbody* rb : bodies_) {
        // A kinematic body follows its transform, not the other way round.
        if (!rb->inWorld_ || rb->kinematic_) continue;
        const btTransform& t = rb->body_->getWorldTransform();
        Quat q = FromBt(t.getRotation());
        // Takes the offset off again: without rotation, a Bullet origin at (0, 3, 0) and com_ of
        // (0, 1, 0) put the object at (0, 2, 0).
        rb->transform().SetWorldPoseFromSimulation(FromBt(t.getOrigin()) - q * rb->com_, q);
    }
}

void PhysicsWorld::FindTriggers() {
    broadphase_.Find(triggers_, testedSolids_, hits_);
    triggerPairs_.Begin();
    for (const TriggerBroadphase::Hit& h : hits_) {
        Collider& t = *h.trigger;
        Collider& s = *h.solid;
        // All solids of a body share its id, so they make one pair with a trigger: two solids of
        // body 9 in trigger 5 both give the key (5 << 32) | 9.
        uint32_t body = s.attached_ ? s.attached_->id_ : s.id_;
        // The collider on the body's own object speaks for the body, else the oldest one.
        bool own = s.attached_ && s.gameObject() == s.attached_->gameObject();
        // The upper half of the rank is 0 for the body's own object and 1 otherwise, so it
        // outweighs any id in the lower half.
        triggerPairs_.Add((uint64_t(t.id_) << 32) | body, (uint64_t(own ? 0 : 1) << 32) | s.id_, &t, &s);
    }
    // The list is emptied before events go out, as a callback may destroy a collider that is in
    // it.
    for (Collider* c : sweepers_)
        c->sweeping_ = false;
    sweepers_.clear();
}

Collider* PhysicsWorld::ColliderOf(const btCollisionObject* obj, int childIndex) const {
    if (!obj) return nullptr;
    // The child index plays no part for a fixed collider; on a mesh it names a triangle.
    if (obj->getUserIndex() == kUserCollider) return static_cast<Collider*>(obj->getUserPointer());
    if (obj->getUserIndex() != kUserBody) return nullptr;
    auto* rb = static_cast<Rigidbody*>(obj->getUserPointer());
    const btCompoundShape* cs = rb->compound_.get();
    // The index can be -1 or beyond the children when Bullet gave no usable one; then the first
    // solid of the body answers for it.
    if (childIndex >= 0 && childIndex < cs->getNumChildShapes())
        if (auto* c = static_cast<Collider*>(cs->getChildShape(childIndex)->getUserPointer())) return c;
    for (Collider* c : rb->colliders_)
        if (!c->asTrigger_) return c;
    return nullptr;
}

void PhysicsWorld::FindContacts() {
    contactPairs_.Begin();
    int n = dispatcher_->getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
        // Bullet keeps a manifold while two bounds overlap, even when the shapes have no contact
        // point; that is no touch.
        if (m->getNumContacts() == 0) continue;
        const btManifoldPoint& p = m->getContactPoint(0);
        Collider* a = ColliderOf(m->getBody0(), p.m_index0);
        Collider* b = ColliderOf(m->getBody1(), p.m_index1);
        if (!a || !b || a == b) continue;
        // Bullet may name the two in either order. With the lower id first, ids 7 and 4 make the
        // key (4 << 32) | 7 both times. Equal keys then mean the same two colliders, so every rank
        // can be 0.
        if (a->id_ > b->id_) std::swap(a, b);
        contactPairs_.Add((uint64_t(a->id_) << 32) | b->id_, 0, a, b);
    }
}

// ---- events ----

GameObject* PhysicsWorld::BodyObject(const Collider& c) {
    return c.attached_ ? c.attached_->gameObject() : nullptr;
}

void PhysicsWorld::DeliverTo(GameObject* go, Collider& other, Hook hook, const PairTracker* live,
                             uint64_t key) {
    if (!go) return;
    // By index: a callback may add components to the object.
    const auto& comps = go->Components();
    const bool stay = hook == &Component::OnTriggerStay;
    for (size_t i = 0; i < comps.size(); ++i) {
        Component* c = comps[i].get();
        if (stay && !(c->Hooks() & kHookTriggerStay)) continue;
        // Asked again before each callback, because the previous one may have ended the pair.
        // Exits pass null and go to all.
        if (live && !live->IsLive(key)) return;
        if (c->IsActiveAndEnabled()) (c->*hook)(other);
    }
}

void PhysicsWorld::DeliverPair(Hook hook, Collider& a, GameObject* aBody, Collider& b, GameObject* bBody,
                               const PairTracker* live, uint64_t key) {
    GameObject* ao = a.gameObject();
    GameObject* bo = b.gameObject();
    // Each side hears of the other's collider, first on the collider's own object and then on its
    // body's. When both are the same object the second call is left out, so no component is told
    // twice.
    DeliverTo(ao, b, hook, live, key);
    if (aBody && aBody != ao) DeliverTo(aBody, b, hook, live, key);
    DeliverTo(bo, a, hook, live, key);
    if (bBody && bBody != bo) DeliverTo(bBody, a, hook, live, key);
}

void PhysicsWorld::DeliverExits(const std::vector<PhysicsEvent>& exits, Hook hook, const Collider& leaving,
                                GameObject* leavingBody) {
    for (const PhysicsEvent& e : exits) {
        // The leaving collider has already lost its link to the body, so the caller hands that
        // over; the other side still knows its own.
        GameObject* ab = e.a == &leaving ? leavingBody : BodyObject(*e.a);
        GameObject* bb = e.b == &leaving ? leavingBody : BodyObject(*e.b);
        DeliverPair(hook, *e.a, ab, *e.b, bb);
    }
}

bool PhysicsWorld::WantsStay(const GameObject* go) {
    if (!go) return false;
    for (const auto& c : go->Components())
        if (c->Hooks() & kHookTriggerStay) return true;
    return false;
}

void PhysicsWorld::Dispatch() {
    for (size_t i = 0; i < triggerEvents_.size(); ++i) {
        PhysicsEvent e = triggerEvents_[i];
        Hook hook = &Component::OnTriggerStay;
        if (e.kind == PhysicsEvent::Exit) {
            hook = &Component::OnTriggerExit;
        } else if (e.kind == PhysicsEvent::Enter) {
            // Marked right before delivery: a pair that an earlier callback removed is skipped,
            // and a later exit is sent just for enters that really went out.
            if (!triggerPairs_.MarkEntered(e.key)) continue;
            hook = &Component::OnTriggerEnter;
        } else if (!WantsStay(e.a->gameObject()) && !WantsStay(BodyObject(*e.a)) &&
                   !WantsStay(e.b->gameObject()) && !WantsStay(BodyObject(*e.b))) {
            continue; // nobody on either side listens to stays
        } else if (!triggerPairs_.IsLive(e.key)) {
            continue;
        }
        // The pair of an exit is gone from the tracker, so there is nothing to check it against.
        const PairTracker* live = e.kind == PhysicsEvent::Exit ? nullptr : &triggerPairs_;
        DeliverPair(hook, *e.a, BodyObject(*e.a), *e.b, BodyObject(*e.b), live, e.key);
    }
    for (size_t i = 0; i < contactEvents_.size(); ++i) {
        PhysicsEvent e = contactEvents_[i];
        Hook hook = &Component::OnCollisionExit;
        if (e.kind == PhysicsEvent::Enter) {
            if (!contactPairs_.MarkEntered(e.key)) continue;
            hook = &Component::OnCollisionEnter;
        }
        const PairTracker* live = e.kind == PhysicsEvent::Exit ? nullptr : &contactPairs_;
        DeliverPair(hook, *e.a, BodyObject(*e.a), *e.b, BodyObject(*e.b), live, e.key);
    }
}

// ---- queries ----

namespace {
// Gives the point in the box's own frame, where the box is centred at zero and its faces lie along
// the axes.
btVector3 InBox(const Obb& box, const btVector3& world) {
    Vec3 d = FromBt(world) - box.center;
    return {Dot(d, box.axis[0]), Dot(d, box.axis[1]), Dot(d, box.axis[2])};
}
// Turns without moving, which is right for a normal; a point needs the box centre added
// afterwards.
btVector3 OutOfBox(const Obb& box, const btVector3& local) {
    return ToBt(box.axis[0] * local.x() + box.axis[1] * local.y() + box.axis[2] * local.z());
}
} // namespace

bool PhysicsWorld::Raycast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit& hit) {
    SyncTransforms();
    float len = direction.Length();
    // Written as negated comparisons so that NaN is turned away too.
    if (!(len > 1e-9f) || !(maxDistance > 0)) return false;
    float dist = std::min(maxDistance, kMaxDistance);
    btVector3 from = ToBt(origin), to = ToBt(origin + direction / len * dist);
    ClosestRay cb(from, to);
    ShapeCasts::Ray(*dynamics_, from, to, cb);
    Collider* c = cb.hasHit() ? ColliderOf(cb.m_collisionObject, cb.child) : nullptr;
    // Both searches share this fraction: a dormant solid counts only if it is hit earlier, and the
    // returned value tells the grid how far along the ray it still has to look.
    float closest = c ? cb.m_closestHitFraction : 1;
    btVector3 point = cb.m_hitPointWorld, normal = cb.m_hitNormalWorld;
    // Moved solids kept out of Bullet, along the ray up to what Bullet hit.
    const btTransform fromT(btQuaternion::getIdentity(), from), toT(btQuaternion::getIdentity(), to);
    broadphase_.Along(FromBt(from), FromBt(to), 0, [&](Collider& s) {
        // The grid also holds awake solids, which Bullet has tested already.
        if (!s.dormant_) return closest;
        s.RefreshBox();
        btScalar f;
        btVector3 n;
        // A box is tested directly in its own frame; other shapes go through Bullet one at a time.
        if (s.kind_ == ColliderKind::Box) {
            if (!ShapeCasts::RayBox(InBox(s.box_, from), InBox(s.box_, to), ToBt(s.box_.half), f, n))
                return closest;
            n = OutOfBox(s.box_, n);
        } else {
            ClosestRay one(from, to);
            // Dormant objects keep an old pose, so it is set before Bullet reads it.
            s.object_->setWorldTransform(ColliderPose(s));
            btCollisionWorld::rayTestSingle(fromT, toT, s.object_.get(), s.shape_.get(),
                                            s.object_->getWorldTransform(), one);
            if (!one.hasHit()) return closest;
            f = one.m_closestHitFraction;
            n = one.m_hitNormalWorld;
        }
        if (f < closest) {
            closest = f;
            c = &s;
            point = from.lerp(to, f);
            normal = n;
        }
        return closest;
    });
    if (!c) return false;
    hit.collider = c;
    hit.gameObject = c->gameObject();
    hit.rigidbody = c->attached_;
    hit.point = FromBt(point);
    hit.normal = FromBt(normal.normalized());
    // The direction was brought to unit length, so the fraction times the ray's length is a
    // distance: 0.25 of 40 is 10.
    hit.distance = closest * dist;
    return true;
}

bool PhysicsWorld::SphereCast(Vec3 origin, float radius, Vec3 direction, float maxDistance, RaycastHit& hit) {
    SyncTransforms();
    float len = direction.Length();
    // As for a ray, but a radius of zero, below zero or NaN gives no hit either.
    if (!(len > 1e-9f) || !(maxDistance > 0) || !(radius > 0)) return false;
    float dist = std::min(maxDistance, kMaxDistance);
    btVector3 from = ToBt(origin), to = ToBt(origin + direction / len * dist);
    ClosestSweep cb(from, to);
    ShapeCasts::Sphere(*dynamics_, radius, from, to, cb);
    Collider* c = cb.hasHit() ? ColliderOf(cb.m_hitCollisionObject, cb.child) : nullptr;
    float closest = c ? cb.m_closestHitFraction : 1;
    btVector3 point = cb.m_hitPointWorld, normal = cb.m_hitNormalWorld;
    const btTransform fromT(btQuaternion::getIdentity(), from), toT(btQuaternion::getIdentity(), to);
    broadphase_.Along(FromBt(from), FromBt(to), radius, [&](Collider& s) {
        if (!s.dormant_) return closest;
        s.RefreshBox();
        btScalar f;
        btVector3 n, p;
        if (s.kind_ == ColliderKind::Box) {
            if (!ShapeCasts::SphereBox(InBox(s.box_, from), InBox(s.box_, to), radius, ToBt(s.box_.half), f,
                                       n, p))
                return closest;
            n = OutOfBox(s.box_, n);
            // Unlike the normal, the touching point is a place, so the box centre is added to
            // bring it into the world.
            p = OutOfBox(s.box_, p) + ToBt(s.box_.center);
        } else {
            btSphereShape ball(radius);
            ClosestSweep one(from, to);
            s.object_->setWorldTransform(ColliderPose(s));
            btCollisionWorld::objectQuerySingle(&ball, fromT, toT, s.object_.get(), s.shape_.get(),
                                                s.object_->getWorldTransform(), one, 0);
            if (!one.hasHit()) return closest;
            f = one.m_closestHitFraction;
            n = one.m_hitNormalWorld;
            p = one.m_hitPointWorld;
        }
        if (f < closest) {
            closest = f;
            c = &s;
            point = p;
            normal = n;
        }
        return closest;
    });
    if (!c) return false;
    hit.collider = c;
    hit.gameObject = c->gameObject();
    hit.rigidbody = c->attached_;
    hit.point = FromBt(point);
    hit.normal = FromBt(normal.normalized());
    // The way of the sphere's centre, not the distance to the touching point: radius 1 moving from
    // x = 0 towards a wall at x = 5 gives 4.
    hit.distance = closest * dist;
    return true;
}

int PhysicsWorld::OverlapBox(Vec3 center, Vec3 halfExtents, Quat rotation, std::vector<Collider*>& out,
                             bool includeTriggers) {
    SyncTransforms();
    out.clear();
    // A flat or negative extent becomes a thin slab, so the probe keeps some volume on every axis.
    Vec3 half{std::max(halfExtents.x, 1e-3f), std::max(halfExtents.y, 1e-3f), std::max(halfExtents.z, 1e-3f)};
    btBoxShape box(ToBt(half));
    btCollisionObject probe;
    probe.setCollisionShape(&box);
    probe.setWorldTransform(ToBt(center, rotation));
    struct Collect : btCollisionWorld::ContactResultCallback {
        const PhysicsWorld* world;
        const btCollisionObject* probe;
        std::vector<Collider*>* out;
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                                 const btCollisionObjectWrapper* w1, int, int i1) override {
            // Bullet also reports points where the shapes are near but still apart; a positive
            // distance is such a gap.
            if (cp.getDistance() > 0) return 0;
            bool firstIsProbe = w0->getCollisionObject() == probe;
            const btCollisionObjectWrapper* other = firstIsProbe ? w1 : w0;
            // A compound's child comes wrapped in its own shape, which names its collider.
            auto* c = static_cast<Collider*>(other->getCollisionShape()->getUserPointer());
            if (!c) c = world->ColliderOf(other->getCollisionObject(), firstIsProbe ? i1 : i0);
            // Two shapes can share several contact points, and the collider is to be listed once.
            if (c && std::find(out->begin(), out->end(), c) == out->end()) out->push_back(c);
            return 0;
        }
    } cb;
    cb.world = this;
    cb.probe = &probe;
    cb.out = &out;
    dynamics_->contactTest(&probe, cb);
    // Moved solids kept out of Bullet, tested one by one where they are.
    Obb q = Obb::From(center, rotation, half);
    broadphase_.Overlapping(q.Bounds(), [&](Collider& s) {
        if (!s.dormant_) return;
        // The same callback collects these, after the pose left behind at falling asleep has been
        // brought up to date.
        s.object_->setWorldTransform(ColliderPose(s));
        dynamics_->contactPairTest(&probe, s.object_.get(), cb);
    });
    if (includeTriggers) {
        for (Collider* t : triggers_) {
            t->RefreshBox();
            // A sphere is tested as a sphere, with half a side of its box as the radius; the other
            // kinds count as the box around them.
            if (t->kind_ == ColliderKind::Sphere ? SphereOverlaps(t->box_.center, t->box_.half.x, q)
                                                 : Overlaps(q, t->box_))
                out.push_back(t);
        }
    }
    // Ids follow the order of registration, so the result does not depend on the order in which
    // Bullet and the grid found them.
    std::sort(out.begin(), out.end(), [](const Collider* x, const Collider* y) { return x->id_ < y->id_; });
    return int(out.size());
}

} // namespace cv
