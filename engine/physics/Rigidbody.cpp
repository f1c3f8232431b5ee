/*
 * Wraps one Bullet rigid body that exists from construction, so settings and velocities can be
 * given before any world is joined. Drag and velocities go straight to that body, while mass,
 * gravity, rotation freezing and sleep settings are kept in fields and announced to the world
 * through Changed, which does nothing while world_ is null. OnEnable registers with the scene's
 * world; OnDisable and the destructor unregister.
 */
#include "engine/physics/Rigidbody.h"

#include <btBulletDynamicsCommon.h>

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/PhysicsWorld.h"

namespace cv {

Rigidbody::Rigidbody()
    : compound_(std::make_unique<btCompoundShape>(false)), motion_(std::make_unique<btDefaultMotionState>()) {
    btRigidBody::btRigidBodyConstructionInfo info(mass_, motion_.get(), compound_.get(), btVector3(1, 1, 1));
    info.m_friction = 0.6f;
    // Bullet keeps raw pointers to the shape and the motion state, so both must outlive body_;
    // declared before it in the class, they are destroyed after it.
    body_ = std::make_unique<btRigidBody>(info);
    body_->setUserPointer(this);
}

Rigidbody::~Rigidbody() {
    if (world_) world_->Unregister(*this, false);
}

void Rigidbody::Changed() {
    if (world_) world_->BodySettingsChanged(*this);
}

void Rigidbody::SetMass(float kg) {
    // Bullet takes zero mass to mean a static body, so zero, negative and NaN input all become
    // 0.0001.
    mass_ = kg > 1e-4f ? kg : 1e-4f;
    Changed();
}
void Rigidbody::SetKinematic(bool k) {
    if (k == kinematic_) return;
    kinematic_ = k;
    // Either way it starts at rest: a released body does not keep the speed its transform moved at.
    body_->setLinearVelocity(btVector3(0, 0, 0));
    body_->setAngularVelocity(btVector3(0, 0, 0));
    Changed();
}
void Rigidbody::SetFreezeRotation(bool f) {
    freezeRotation_ = f;
    Changed();
}
void Rigidbody::SetUseGravity(bool g) {
    useGravity_ = g;
    Changed();
}
void Rigidbody::SetDrag(float d) {
    drag_ = Clamp01(d);
    // Bullet sets both dampings in one call, so the angular one is passed along unchanged.
    body_->setDamping(drag_, angularDrag_);
}
void Rigidbody::SetAngularDrag(float d) {
    angularDrag_ = Clamp01(d);
    body_->setDamping(drag_, angularDrag_);
}
void Rigidbody::SetCenterOfMass(Vec3 local) {
    com_ = local;
    if (world_) world_->BodyFrameChanged(*this);
}
void Rigidbody::SetNeverSleeps(bool n) {
    neverSleep_ = n;
    Changed();
}

Vec3 Rigidbody::Velocity() const {
    return FromBt(body_->getLinearVelocity());
}
Vec3 Rigidbody::AngularVelocity() const {
    return FromBt(body_->getAngularVelocity());
}

void Rigidbody::SetVelocity(Vec3 v) {
    if (kinematic_) return;
    body_->setLinearVelocity(ToBt(v));
    // A sleeping body is not integrated, so without this the new velocity would wait until
    // something else woke it.
    body_->activate(true);
}

void Rigidbody::SetAngularVelocity(Vec3 w) {
    if (kinematic_) return;
    body_->setAngularVelocity(ToBt(w));
    body_->activate(true);
}

void Rigidbody::AddForce(Vec3 f, ForceMode mode) {
    if (kinematic_) return;
    switch (mode) {
    case ForceMode::Force:
        body_->applyCentralForce(ToBt(f));
        break;
    case ForceMode::Acceleration:
        // Bullet divides force by mass, so multiplying first cancels that: 3 on a 1200 kg body
        // becomes a force of 3600.
        body_->applyCentralForce(ToBt(f * mass_));
        break;
    case ForceMode::Impulse:
        body_->applyCentralImpulse(ToBt(f));
        break;
    case ForceMode::VelocityChange:
        // Changes the speed at once, as an impulse does; the two force modes accumulate until the
        // next step.
        body_->setLinearVelocity(body_->getLinearVelocity() + ToBt(f));
        break;
    }
    body_->activate(true);
}

void Rigidbody::AddTorque(Vec3 t) {
    if (kinematic_) return;
    body_->applyTorque(ToBt(t));
    body_->activate(true);
}

void Rigidbody::ResetMotion() {
    body_->setLinearVelocity(btVector3(0, 0, 0));
    body_->setAngularVelocity(btVector3(0, 0, 0));
    body_->clearForces();
    if (world_) world_->CleanPairs(*this);
}

void Rigidbody::WakeUp() {
    body_->activate(true);
}
bool Rigidbody::IsSleeping() const {
    // A body that merely wants to sleep still counts as awake.
    return body_->getActivationState() == ISLAND_SLEEPING;
}

void Rigidbody::OnEnable() {
    PhysicsWorld::For(*gameObject()).Register(*this);
}

void Rigidbody::OnDisable() {
    if (world_) world_->Unregister(*this, true);
}

CV_REGISTER_CLASS(Rigidbody) {
    r.Priority(-1000);
    r.Property<bool>(
        "isKinematic", [](Rigidbody& b) { return b.IsKinematic(); },
        [](Rigidbody& b, bool v) { b.SetKinematic(v); });
    // Goes through SetVelocity, so a value written while the body is kinematic is dropped.
    r.Property<Vec3>(
        "velocity", [](Rigidbody& b) { return b.Velocity(); },
        [](Rigidbody& b, Vec3 v) { b.SetVelocity(v); });
    r.Property<Vec3>(
        "angularVelocity", [](Rigidbody& b) { return b.AngularVelocity(); },
        [](Rigidbody& b, Vec3 v) { b.SetAngularVelocity(v); });
    r.Property<float>(
        "mass", [](Rigidbody& b) { return b.Mass(); }, [](Rigidbody& b, float v) { b.SetMass(v); });
    r.Property<bool>(
        "freezeRotation", [](Rigidbody& b) { return b.FreezeRotation(); },
        [](Rigidbody& b, bool v) { b.SetFreezeRotation(v); });
    r.Property<bool>(
        "useGravity", [](Rigidbody& b) { return b.UseGravity(); },
        [](Rigidbody& b, bool v) { b.SetUseGravity(v); });
}

} // namespace cv
