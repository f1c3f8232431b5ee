/*
 * Computes world poses from a chain of local ones and turns world poses back into local ones.
 * Setters write only the local fields and then call Changed, which raises the version of this
 * transform and all its descendants. Readers compare that version with the cached one and rebuild
 * through CacheWorld when they differ, parents first. A new setter that leaves out Changed would
 * therefore leave stale world poses in the whole subtree.
 */
#include "engine/core/Transform.h"

#include <algorithm>

namespace cv {

void Transform::SetLocalPosition(Vec3 p) {
    localPos_ = p;
    Changed();
}
void Transform::SetLocalRotation(Quat q) {
    localRot_ = q.Normalized();
    Changed();
}
void Transform::SetLocalScale(Vec3 s) {
    localScale_ = s;
    Changed();
}

void Transform::CacheWorld() const {
    // Comparing its own version is enough: a change in any ancestor also raises the versions below
    // it.
    if (cached_ && cachedVersion_ == version_) return;
    // The local rotation as a matrix, its columns scaled: the local linear map.
    auto localAxes = [this](Vec3(&axis)[3]) {
        // The formula needs a unit quaternion, which is why the setters normalize. A quarter turn
        // about z has z = w = 0.7071, so zz = wz = 0.5 and the first column is (0, 1, 0); a local
        // x scale of 2 makes it (0, 2, 0).
        const Quat& q = localRot_;
        const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
        const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z, wx = q.w * q.x, wy = q.w * q.y,
                    wz = q.w * q.z;
        axis[0] = Vec3{1 - 2 * (yy + zz), 2 * (xy + wz), 2 * (xz - wy)} * localScale_.x;
        axis[1] = Vec3{2 * (xy - wz), 1 - 2 * (xx + zz), 2 * (yz + wx)} * localScale_.y;
        axis[2] = Vec3{2 * (xz + wy), 2 * (yz - wx), 1 - 2 * (xx + yy)} * localScale_.z;
    };
    Vec3 axis[3];
    if (parent_) parent_->CacheWorld();
    if (parent_ && localRot_ == Quat{} && localScale_ == Vec3{1, 1, 1}) {
        // Only offset from its parent (a zone ahead of a car): the parent's map, moved.
        const Vec3* p = parent_->worldAxis_;
        worldPos_ = p[0] * localPos_.x + p[1] * localPos_.y + p[2] * localPos_.z + parent_->worldPos_;
        worldRot_ = parent_->worldRot_;
        for (int i = 0; i < 3; ++i)
            worldAxis_[i] = p[i];
    } else if (parent_ && parent_->plain_) {
        // A folder that only moves its children: its map adds nothing.
        localAxes(axis);
        worldPos_ = localPos_ + parent_->worldPos_;
        worldRot_ = localRot_;
        for (int i = 0; i < 3; ++i)
            worldAxis_[i] = axis[i];
    } else if (parent_) {
        localAxes(axis);
        const Vec3* p = parent_->worldAxis_;
        auto linear = [p](Vec3 v) { return p[0] * v.x + p[1] * v.y + p[2] * v.z; };
        // With a parent at (10, 0, 0) scaled by 2, a local position of (1, 0, 0) ends up at (12,
        // 0, 0).
        worldPos_ = linear(localPos_) + parent_->WorldPosition();
        worldRot_ = (parent_->WorldRotation() * localRot_).Normalized();
        // Passing each local column through the parent's map is the matrix product parent times
        // local.
        for (int i = 0; i < 3; ++i)
            worldAxis_[i] = linear(axis[i]);
    } else {
        localAxes(axis);
        worldPos_ = localPos_;
        worldRot_ = localRot_;
        for (int i = 0; i < 3; ++i)
            worldAxis_[i] = axis[i];
    }
    // The comparison is exact, so a map that is off by rounding just takes the general path. The
    // children's shortcut above and SetPositionAndRotation rely on this flag.
    plain_ =
        worldAxis_[0] == Vec3{1, 0, 0} && worldAxis_[1] == Vec3{0, 1, 0} && worldAxis_[2] == Vec3{0, 0, 1};
    cachedVersion_ = version_;
    cached_ = true;
}

// Drops the cached poses of the whole subtree without raising versions or calling listeners.
void Transform::ForgetWorld() {
    cached_ = false;
    for (Transform* c : children_)
        c->ForgetWorld();
}

Vec3 Transform::Position() const {
    if (!parent_) return localPos_;
    CacheWorld();
    return worldPos_;
}

Quat Transform::Rotation() const {
    if (!parent_) return localRot_;
    CacheWorld();
    return worldRot_;
}

Vec3 Transform::LossyScale() const {
    // Walks to the root on each call and takes no rotation into account. Under turned parents with
    // unequal scales, the columns from WorldFrame describe the real stretch.
    return parent_ ? parent_->LossyScale().Scaled(localScale_) : localScale_;
}

void Transform::SetPosition(Vec3 p) {
    localPos_ = parent_ ? parent_->InverseTransformPoint(p) : p;
    Changed();
}

void Transform::SetRotation(Quat q) {
    q = q.Normalized();
    // World rotation is parent times local, so the parent's inverse goes on the left.
    localRot_ = parent_ ? (parent_->Rotation().Inverse() * q).Normalized() : q;
    Changed();
}

void Transform::SetPositionAndRotation(Vec3 p, Quat q) {
    q = q.Normalized();
    if (parent_) parent_->CacheWorld();
    if (parent_ && parent_->plain_) {
        // Under a parent that only moves its children (a folder of traffic cars): no inverse to work out.
        localPos_ = p - parent_->worldPos_;
        localRot_ = q;
        Changed();
        return;
    }
    localPos_ = parent_ ? parent_->InverseTransformPoint(p) : p;
    localRot_ = parent_ ? (parent_->Rotation().Inverse() * q).Normalized() : q;
    Changed();
}

void Transform::SetWorldPoseFromSimulation(Vec3 p, Quat q) {
    q = q.Normalized();
    localPos_ = parent_ ? parent_->InverseTransformPoint(p) : p;
    localRot_ = parent_ ? (parent_->Rotation().Inverse() * q).Normalized() : q;
    // Only this object's own listener is skipped; its children are still notified, since their
    // world poses moved too.
    Changed(false);
}

void Transform::Rotate(Vec3 eulerDeg, Space space) {
    Quat r = Quat::Euler(eulerDeg);
    if (space == Space::Self)
        localRot_ = (localRot_ * r).Normalized();
    else
        localRot_ = (localRot_ * (Rotation().Inverse() * r * Rotation())).Normalized();
    Changed();
}

void Transform::Rotate(Vec3 axis, float degrees, Space space) {
    if (space == Space::Self)
        localRot_ = (localRot_ * Quat::AngleAxis(degrees, axis)).Normalized();
    else
        SetRotation(Quat::AngleAxis(degrees, axis) * Rotation());
    // SetRotation already called Changed in the world case; a second call would notify the
    // listeners twice.
    if (space == Space::Self) Changed();
}

void Transform::RotateAround(Vec3 point, Vec3 axis, float degrees) {
    Quat r = Quat::AngleAxis(degrees, axis);
    // A half turn about y through (1, 0, 0) takes an object at (3, 0, 0) to (-1, 0, 0).
    Vec3 p = point + r * (Position() - point);
    SetPositionAndRotation(p, r * Rotation());
}

Vec3 Transform::TransformPoint(Vec3 local) const {
    CacheWorld();
    return worldAxis_[0] * local.x + worldAxis_[1] * local.y + worldAxis_[2] * local.z + worldPos_;
}

void Transform::WorldFrame(Vec3 (&axes)[3], Vec3& position) const {
    CacheWorld();
    for (int i = 0; i < 3; ++i)
        axes[i] = worldAxis_[i];
    position = worldPos_;
}

Vec3 Transform::InverseTransformPoint(Vec3 world) const {
    // Undoes the chain from the root down, and at each level position, then rotation, then scale.
    // With a local position of (10, 0, 0), no rotation and scale 2, the point (14, 0, 0) gives (2,
    // 0, 0).
    Vec3 p = parent_ ? parent_->InverseTransformPoint(world) : world;
    Vec3 d = localRot_.Inverse() * (p - localPos_);
    // An axis scaled to nearly zero has no inverse; its coordinate becomes 0 instead of infinity
    // or NaN.
    auto safe = [](float v, float s) { return std::fabs(s) > 1e-12f ? v / s : 0.0f; };
    return {safe(d.x, localScale_.x), safe(d.y, localScale_.y), safe(d.z, localScale_.z)};
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    // Refusing itself and its own descendants keeps the hierarchy free of cycles, which would make
    // the recursive walks endless.
    if (parent == parent_ || parent == this || (parent && parent->IsChildOf(this))) return;
    // The world pose has to be read before the links change, as it depends on the old parent.
    Vec3 wp = Position();
    Quat wr = Rotation();
    if (parent_) parent_->DetachChild(this);
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    if (worldPositionStays) {
        // Position and rotation are re-expressed under the new parent; the local scale stays as it
        // is, so the world scale can change. Without worldPositionStays the local pose is kept and
        // the object moves.
        localPos_ = parent_ ? parent_->InverseTransformPoint(wp) : wp;
        localRot_ = parent_ ? (parent_->Rotation().Inverse() * wr).Normalized() : wr;
    }
    Changed();
}

int Transform::SiblingIndex() const {
    if (!parent_) return 0;
    auto& c = parent_->children_;
    return static_cast<int>(std::find(c.begin(), c.end(), this) - c.begin());
}

bool Transform::IsChildOf(const Transform* other) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == other) return true;
    return false;
}

void Transform::DetachChild(Transform* c) {
    // Only the list is edited; the caller must reset the child's parent_.
    children_.erase(std::remove(children_.begin(), children_.end(), c), children_.end());
}

void Transform::Changed(bool notifySelf) {
    // Raised before the listener runs, so a listener that reads this transform's pose gets the new
    // one.
    ++version_;
    if (notifySelf && listener_) listener_();
    for (Transform* c : children_)
        c->Changed(true);
}

} // namespace cv
