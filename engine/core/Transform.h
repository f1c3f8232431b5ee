#pragma once
#include <functional>
#include <vector>

#include "engine/core/Math.h"

namespace cv {

class GameObject;

enum class Space { Self, World };

// Position, rotation and scale of one scene object, relative to its parent.
class Transform {
  public:
    explicit Transform(GameObject* owner) : owner_(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject* gameObject() const { return owner_; }

    Vec3 LocalPosition() const { return localPos_; }
    Quat LocalRotation() const { return localRot_; }
    Vec3 LocalScale() const { return localScale_; }
    void SetLocalPosition(Vec3 p);
    void SetLocalRotation(Quat q);
    void SetLocalScale(Vec3 s);

    Vec3 Position() const;
    Quat Rotation() const;
    void SetPosition(Vec3 p);
    void SetRotation(Quat q);
    void SetPositionAndRotation(Vec3 p, Quat q);

    Vec3 EulerAngles() const { return Rotation().EulerAngles(); }
    Vec3 LocalEulerAngles() const { return localRot_.EulerAngles(); }
    void SetEulerAngles(Vec3 e) { SetRotation(Quat::Euler(e)); }
    void SetLocalEulerAngles(Vec3 e) { SetLocalRotation(Quat::Euler(e)); }

    Vec3 Forward() const { return Rotation() * Vec3::Forward(); }
    Vec3 Right() const { return Rotation() * Vec3::Right(); }
    Vec3 Up() const { return Rotation() * Vec3::Up(); }

    // Turns by Euler angles (degrees) about the object's own axes or the world's.
    void Rotate(Vec3 eulerDeg, Space space = Space::Self);
    void Rotate(Vec3 axis, float degrees, Space space = Space::Self);
    // Turns about a world axis through a world point, moving the object around it.
    void RotateAround(Vec3 point, Vec3 axis, float degrees);

    Vec3 TransformPoint(Vec3 local) const;
    // The world linear map's columns (rotation times scale of the whole chain) and the world position.
    void WorldFrame(Vec3 (&axes)[3], Vec3& position) const;
    Vec3 InverseTransformPoint(Vec3 world) const;
    Vec3 TransformDirection(Vec3 local) const { return Rotation() * local; }
    Vec3 LossyScale() const;

    Transform* Parent() const { return parent_; }
    // Keeps the world pose when worldPositionStays, as a re-parent in an editor does.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int ChildCount() const { return static_cast<int>(children_.size()); }
    Transform* Child(int i) const {
        return i >= 0 && i < ChildCount() ? children_[static_cast<size_t>(i)] : nullptr;
    }
    const std::vector<Transform*>& Children() const { return children_; }
    int SiblingIndex() const;
    bool IsChildOf(const Transform* other) const;

    // Called after any change of this transform's world pose (and for every descendant).
    using Listener = std::function<void()>;
    void SetChangeListener(Listener l) { listener_ = std::move(l); }
    // Writes the world pose without notifying this object's own listener (physics writing back its result).
    void SetWorldPoseFromSimulation(Vec3 p, Quat q);
    unsigned Version() const { return version_; }

  private:
    friend class GameObject;
    void Changed(bool notifySelf = true);
    void DetachChild(Transform* c);
    // The world pose is read far more often than it changes (physics, triggers, cameras, rays): kept until
    // this transform's version moves on.
    void CacheWorld() const;
    void ForgetWorld();
    // The cached world pose (CacheWorld first); roots keep it too.
    const Vec3& WorldPosition() const { return worldPos_; }
    const Quat& WorldRotation() const { return worldRot_; }

    GameObject* owner_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vec3 localPos_{};
    Quat localRot_{};
    Vec3 localScale_{1, 1, 1};
    Listener listener_;
    unsigned version_ = 0;
    mutable bool cached_ = false;
    mutable unsigned cachedVersion_ = 0;
    mutable Vec3 worldPos_{};
    mutable Quat worldRot_{};
    // Columns of the world linear map (rotation and scale of the whole chain): a point goes to world space
    // in one product instead of a walk up the parents.
    mutable Vec3 worldAxis_[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    mutable bool plain_ = true; // the world linear map is the identity
};

} // namespace cv
