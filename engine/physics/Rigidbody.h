#pragma once
// A simulated body made of the solid colliders on its object and below it. Dynamic bodies move under gravity
// and forces and write their pose back to the transform after every physics step; a kinematic body stays
// where it is and moves only with its transform (a parked van, an agent-driven gangster). Writing the
// transform of a dynamic body teleports it. Settings may be changed at any time, also before the body joins
// its world.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

class btRigidBody;
class btCompoundShape;
struct btDefaultMotionState;

namespace cv {

class Collider;
class PhysicsWorld;

enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

class Rigidbody : public Component {
public:
    Rigidbody();
    ~Rigidbody() override;

    float Mass() const { return mass_; }
    void SetMass(float kg);
    bool IsKinematic() const { return kinematic_; }
    void SetKinematic(bool k);
    bool FreezeRotation() const { return freezeRotation_; }
    void SetFreezeRotation(bool f);
    bool UseGravity() const { return useGravity_; }
    void SetUseGravity(bool g);
    // Velocity damping per second (linear, angular).
    float Drag() const { return drag_; }
    void SetDrag(float d);
    float AngularDrag() const { return angularDrag_; }
    void SetAngularDrag(float d);
    // Centre of mass in the object's local space (unscaled); lower it for stable vehicles.
    Vec3 CenterOfMass() const { return com_; }
    void SetCenterOfMass(Vec3 local);
    // Never put to sleep (vehicles).
    bool NeverSleeps() const { return neverSleep_; }
    void SetNeverSleeps(bool n);

    Vec3 Velocity() const;
    void SetVelocity(Vec3 v);
    // Radians per second about the world axes.
    Vec3 AngularVelocity() const;
    void SetAngularVelocity(Vec3 w);
    // Ignored by kinematic bodies. Forces act during the next physics step.
    void AddForce(Vec3 f, ForceMode mode = ForceMode::Force);
    void AddTorque(Vec3 t);
    // Zero velocities and pending forces, forget the broadphase pairs (after a teleport).
    void ResetMotion();
    void WakeUp();
    bool IsSleeping() const;

    // Called when a script writes the transform of this dynamic body (a teleport), before the next step, with
    // how far the body was moved from where the simulation had it.
    std::function<void(float moved)> onTeleported;

    const std::vector<Collider*>& Colliders() const { return colliders_; }
    PhysicsWorld* World() const { return world_; }
    // Bullet's body, for the vehicle kit; it exists from construction.
    btRigidBody* Body() const { return body_.get(); }
    bool InSimulation() const { return inWorld_; }

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    Vec3 teleportFrom_; // the simulated position before this frame's first pose write
    void Changed();

    float mass_ = 1.0f;
    bool kinematic_ = false;
    bool freezeRotation_ = false;
    bool useGravity_ = true;
    bool neverSleep_ = false;
    float drag_ = 0.0f;
    float angularDrag_ = 0.05f;
    Vec3 com_{};

    std::unique_ptr<btCompoundShape> compound_;
    std::unique_ptr<btDefaultMotionState> motion_;
    std::unique_ptr<btRigidBody> body_;
    PhysicsWorld* world_ = nullptr;
    uint32_t id_ = 0;
    int slot_ = -1;
    bool inWorld_ = false;
    std::vector<Collider*> colliders_; // attached solids and the triggers that report to this body
};

} // namespace cv
