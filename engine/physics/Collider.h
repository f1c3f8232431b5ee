#pragma once
// Base of the collision volumes. A collider is solid (it blocks bodies and rays) or a trigger (it only
// reports what is inside it). Solid colliders on a Rigidbody's object or below it are parts of that body; the
// others are fixed in the world and follow their transform whenever scripts move it (traffic cars, stop
// zones). A collider joins its scene's PhysicsWorld when enabled and leaves it when disabled or destroyed.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/physics/Obb.h"

class btCollisionShape;
class btCollisionObject;

namespace cv {

class PhysicsWorld;
class Rigidbody;

enum class ColliderKind { Box, Sphere, Capsule, Mesh };

class Collider : public Component {
  public:
    ~Collider() override;

    ColliderKind Kind() const { return kind_; }
    bool IsTrigger() const { return isTrigger_; }
    void SetTrigger(bool trigger);
    // Centre of the volume in the object's local space (mesh colliders ignore it).
    Vec3 Center() const { return center_; }
    void SetCenter(Vec3 c);

    // The tag is the collider's object's tag.
    const std::string& Tag() const;
    bool CompareTag(const std::string& tag) const;
    // The body this collider belongs to (or reports to, for a trigger); null for a fixed collider.
    Rigidbody* AttachedRigidbody() const { return attached_; }
    PhysicsWorld* World() const { return world_; }
    // The volume as an oriented box in world space (the box around a sphere or capsule), computed now.
    Obb WorldBox() const;
    // A trigger reports only solids whose object has one of these tags (empty: every solid); the others
    // are skipped before any box test.
    void SetReportedTags(std::vector<std::string> tags) { reportTags_ = std::move(tags); }
    const std::vector<std::string>& ReportedTags() const { return reportTags_; }
    // In Bullet's world now. A fixed solid that scripts move (a traffic car) stays out of it while no
    // dynamic body is near; triggers and queries still meet it.
    bool InSimulation() const;

    void OnEnable() override;
    void OnDisable() override;

  protected:
    explicit Collider(ColliderKind kind);
    // Bullet shape at the given absolute scale, with its origin at ShapeOffset().
    virtual std::unique_ptr<btCollisionShape> MakeShape(Vec3 scale) = 0;
    // The volume's local box: centre in unscaled local space, half extents already scaled.
    virtual void LocalBox(Vec3 scale, Vec3& center, Vec3& half) const = 0;
    virtual Vec3 ShapeOffset() const { return center_; }
    // Shape parameters changed: registers again so bodies and trigger tests see them.
    void Rebuild();
    // Leaves the world now (derived destructors whose shapes borrow their data).
    void LeaveWorld();

  private:
    friend class PhysicsWorld;
    friend class TriggerBroadphase;

    void RefreshBox();
    void SetBox(Vec3 center, Quat rotation);

    ColliderKind kind_;
    bool isTrigger_ = false;
    Vec3 center_{};

    // Registration state, kept by PhysicsWorld.
    PhysicsWorld* world_ = nullptr;
    Rigidbody* attached_ = nullptr;
    std::unique_ptr<btCollisionShape> shape_;
    std::unique_ptr<btCollisionObject> object_; // a fixed solid collider's own collision object
    uint32_t id_ = 0;
    int childIndex_ = -1;    // in the attached body's compound shape
    int allSlot_ = -1;       // in the world's list of colliders
    int testSlot_ = -1;      // in the world's trigger list or list of solids that triggers test
    bool moved_ = false;     // a fixed solid moved by its transform since it joined
    bool dormant_ = false;   // a moved fixed solid kept out of Bullet's world
    int moverSlot_ = -1;     // in the world's list of moved fixed solids
    bool asTrigger_ = false; // how it was registered (isTrigger_ may change before it registers again)
    Vec3 scale_{1, 1, 1};
    bool unitScale_ = true; // scale_ is (1, 1, 1): the world map's columns are the box's axes
    Vec3 localCenter_{};    // the volume's local box when it registered
    Vec3 localHalf_{};
    Obb box_;
    Aabb bounds_;
    unsigned boxVersion_ = ~0u;
    Vec3 sweepFrom_{}; // box centre before this step, for solids of moving bodies
    bool sweeping_ = false;
    std::vector<std::string> reportTags_;
};

} // namespace cv
