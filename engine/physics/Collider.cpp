/*
 * Ties a collider component to its scene's physics world and caches its box in world space.
 * Enabling registers it, disabling or destroying unregisters it, and Rebuild does both in turn
 * after a change. The cached box carries the transform's version: RefreshBox works it out again
 * only when that differs, while SetBox stores a pose the world has already computed.
 */
#include "engine/physics/Collider.h"

#include <btBulletDynamicsCommon.h>

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace cv {

Collider::Collider(ColliderKind kind) : kind_(kind) {}

Collider::~Collider() {
    LeaveWorld();
}

void Collider::LeaveWorld() {
    // False means that no exit callbacks run, as they would be handed a collider that is being
    // destroyed.
    if (world_) world_->Unregister(*this, false);
}

void Collider::SetTrigger(bool trigger) {
    if (trigger == isTrigger_) return;
    isTrigger_ = trigger;
    Rebuild();
}

void Collider::SetCenter(Vec3 c) {
    center_ = c;
    Rebuild();
}

const std::string& Collider::Tag() const {
    static const std::string kNone;
    return gameObject() ? gameObject()->Tag() : kNone;
}

bool Collider::CompareTag(const std::string& tag) const {
    return gameObject() && gameObject()->CompareTag(tag);
}

void Collider::Rebuild() {
    if (!world_) return;
    // Unregister clears world_, so the pointer is kept for registering again.
    PhysicsWorld* w = world_;
    w->Unregister(*this, true);
    w->Register(*this);
}

void Collider::OnEnable() {
    PhysicsWorld::For(*gameObject()).Register(*this);
}

void Collider::OnDisable() {
    if (world_) world_->Unregister(*this, true);
}

Obb Collider::WorldBox() const {
    Vec3 s = world_ ? scale_ : transform().LossyScale();
    s = {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
    Vec3 c, half;
    LocalBox(s, c, half);
    return Obb::From(transform().TransformPoint(c), transform().Rotation(), half);
}

bool Collider::InSimulation() const {
    if (!world_ || !shape_ || asTrigger_) return false;
    return attached_ ? attached_->InSimulation() : object_ && !dormant_;
}

void Collider::RefreshBox() {
    const Transform& t = transform();
    if (t.Version() == boxVersion_) return;
    // Straight from the transform's cached world map: no rotation to work out again.
    Vec3 axes[3], pos;
    t.WorldFrame(axes, pos);
    // The axes still carry the scale here, which the unscaled centre needs. They are normalised
    // below because localHalf_ already includes it.
    box_.center = axes[0] * localCenter_.x + axes[1] * localCenter_.y + axes[2] * localCenter_.z + pos;
    for (int i = 0; i < 3; ++i) {
        if (!unitScale_) {
            float len = axes[i].Length();
            axes[i] = len > 1e-12f ? axes[i] / len : Vec3{};
        }
        box_.axis[i] = axes[i];
    }
    box_.half = localHalf_;
    bounds_ = box_.Bounds();
    boxVersion_ = t.Version();
}

void Collider::SetBox(Vec3 center, Quat rotation) {
    boxVersion_ = transform().Version();
    box_ = Obb::From(center, rotation, localHalf_);
    bounds_ = box_.Bounds();
}

} // namespace cv
