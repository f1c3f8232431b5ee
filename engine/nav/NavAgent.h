#pragma once
// A navigation agent: a thin wrapper over one dtCrowd agent of the scene's NavSystem. While enabled it owns
// its object's position and yaw (y kept on the mesh plus baseOffset); disabled, it leaves the crowd and never
// touches the object. Whoever enables it on an object with a rigid body makes that body kinematic.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

struct dtCrowdAgentParams;

namespace cv {

class NavSystem;

class NavAgent : public Component {
  public:
    NavAgent() = default;
    ~NavAgent() override;

    // Sends the agent toward target (snapped to the mesh; an unreachable one leads to the nearest reachable
    // point). An unchanged target is ignored. False when the agent is disabled (the call is dropped, as the
    // path is) or there is no mesh anywhere near the target.
    bool SetDestination(Vec3 target);
    // The snapped destination, or the object's position when it has none.
    Vec3 Destination() const;
    bool HasDestination() const { return hasDestination_; }
    void ResetPath();

    // Halts with a zero target velocity; the agent stays halted, whatever destinations it gets, until
    // resumed.
    void Stop() { SetStopped(true); }
    void Resume() { SetStopped(false); }
    void SetStopped(bool stopped);
    bool IsStopped() const { return stopped_; }

    // Moves the agent and its object at once to the mesh point nearest pos; false when the mesh is not near.
    bool Warp(Vec3 pos);

    float Speed() const { return speed_; }
    void SetSpeed(float metresPerSecond);
    float Acceleration() const { return acceleration_; }
    void SetAcceleration(float metresPerSecond2);
    float AngularSpeed() const { return angularSpeed_; }
    void SetAngularSpeed(float degreesPerSecond) {
        angularSpeed_ = std::isfinite(degreesPerSecond) && degreesPerSecond > 0 ? degreesPerSecond : 0;
    }
    float StoppingDistance() const { return stoppingDistance_; }
    void SetStoppingDistance(float d) { stoppingDistance_ = std::isfinite(d) && d > 0 ? d : 0; }
    float Radius() const { return radius_; }
    void SetRadius(float r);
    float Height() const { return height_; }
    void SetHeight(float h);
    // Height of the object's origin above the mesh surface.
    float BaseOffset() const { return baseOffset_; }
    void SetBaseOffset(float y) { baseOffset_ = std::isfinite(y) ? y : 0; }
    bool UpdatesRotation() const { return updateRotation_; }
    void SetUpdatesRotation(bool on) { updateRotation_ = on; }

    // Path distance left to the destination (0 without one).
    float RemainingDistance() const;
    Vec3 Velocity() const;
    // Placed on the mesh and in the crowd.
    bool OnNavMesh() const { return crowdIndex_ >= 0; }
    // Has come to a halt at its destination (within the stopping distance, or as near as the mesh allows).
    bool Arrived() const;

    void OnEnable() override;
    void OnDisable() override;

  private:
    friend class NavSystem;
    NavSystem* FindSystem();
    bool Place(NavSystem& sys, Vec3 at);
    void RemoveFromCrowd();
    bool ApplyTarget(NavSystem& sys);
    void PushParams();
    dtCrowdAgentParams MakeParams(float maxRadius) const;
    void BeforeCrowd(NavSystem& sys);
    void Brake(NavSystem& sys);
    void AfterCrowd(NavSystem& sys, float dt);
    void ForgetCrowd() { crowdIndex_ = -1, targetDirty_ = hasDestination_; }
    void DetachFromSystem() { system_ = nullptr, crowdIndex_ = -1; }

    NavSystem* system_ = nullptr;
    int crowdIndex_ = -1;
    float speed_ = 3.5f;
    float acceleration_ = 8.0f;
    float angularSpeed_ = 360.0f;
    float stoppingDistance_ = 0;
    float radius_ = 0.5f;
    float height_ = 2.0f;
    float baseOffset_ = 0;
    bool updateRotation_ = true;
    bool stopped_ = false;
    bool hasDestination_ = false;
    bool targetDirty_ = false;
    bool holding_ = false; // within the stopping distance: zero velocity requested
    bool reportedFull_ = false;
    float brakeCap_ = 1e30f; // speed limit that lets it stop at the goal
    float pushedSpeed_ = 0;  // the speed limit the crowd has
    Vec3 requested_{};
    Vec3 destination_{};
    Vec3 lastWritten_{};
    float yawDeg_ = 0;
    double lastPlan_ = -1e9;
};

} // namespace cv
