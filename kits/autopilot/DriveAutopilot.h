#pragma once
// Drives a vehicle along a path of corners by writing its four inputs each frame: pure-pursuit steering
// toward a point ahead on the path, a target speed that drops before sharp corners and near the goal, brakes
// when too fast, the hand brake to hold still at the goal, and a reverse-and-retry when it is stuck. With
// sensing on, it sweeps the way ahead for things in the road (as the obstacle filter picks them), keeps its
// distance from them and, held up too long, backs off so they can move. The core works on plain values
// (position, forward, speed, clear way ahead) so it can be tested without a vehicle simulation.
#include <functional>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Transform.h"
#include "kits/vehicle/VehicleController.h"

namespace cv {

class NavSystem;

struct DriveSettings {
    float wheelBase = 3.0f;     // metres, front to rear axle
    float maxSteerDeg = 35.0f;  // wheel angle at full steer
    float cruiseSpeed = 12.0f;  // m/s on straights
    float cornerSpeed = 4.5f;   // m/s through a right-angle corner
    float lateralAccel = 4.0f;  // m/s^2 through a bend drawn as many short corners
    float decel = 4.0f;         // m/s^2 the speed plan counts on when slowing down
    float minLookAhead = 4.0f;  // metres
    float lookAheadTime = 0.5f; // seconds of travel added to the look-ahead
    float maxLookAhead = 14.0f;
    float arriveRadius = 1.5f;    // metres from the goal that count as there
    float stopSpeed = 0.4f;       // m/s below which the vehicle counts as standing
    float throttleGain = 0.5f;    // throttle per m/s below the target speed
    float brakeGain = 0.8f;       // brake per m/s above it
    float stuckSpeed = 0.3f;      // m/s
    float stuckTime = 1.5f;       // seconds of throttle without moving before reversing
    float reverseTime = 1.5f;     // seconds spent backing up before trying again
    float followGap = 3.0f;       // metres kept to something in the way
    float senseRange = 25.0f;     // metres swept ahead of the front
    float bodyFront = 3.0f;       // metres from the vehicle's origin to its front
    float bodyHalfWidth = 1.1f;   // metres
    float senseHeight = 1.0f;     // metres above the origin
    float blockedPatience = 3.0f; // seconds held up at a standstill before backing off
};

struct DriveState {
    Vec3 position{};
    Vec3 forward{0, 0, 1};
    float speed = 0;          // signed, along forward, m/s
    float clearAhead = 1e30f; // metres from the front to the nearest thing in the way
};

struct RaycastHit;

class DriveAutopilot {
  public:
    explicit DriveAutopilot(DriveSettings settings = {}) : settings_(settings) {}

    DriveSettings& Settings() { return settings_; }
    // A path of at least one corner; the last one is the goal. Restarts progress.
    void SetPath(std::vector<Vec3> corners);
    // The navmesh path from `from` to `to`, or the straight line when there is no mesh or no path.
    bool Plan(NavSystem* nav, Vec3 from, Vec3 to);
    const std::vector<Vec3>& Path() const { return path_; }

    VehicleInputs Update(const DriveState& state, float dt);

    // Sweeps ahead on every Apply; `isObstacle` says which hits count (none given: all of them).
    void SetSensing(bool on, std::function<bool(const RaycastHit&)> isObstacle = {}) {
        sensing_ = on;
        isObstacle_ = std::move(isObstacle);
    }
    // Metres from the front of a vehicle in `state` to the nearest obstacle toward the aim point.
    float SenseAhead(const DriveState& state) const;

    bool Arrived() const { return arrived_; }
    bool Reversing() const { return reverseLeft_ > 0; }
    // Path distance from the vehicle's projection to the goal, as of the last update.
    float DistanceToGoal() const { return toGoal_; }
    float TargetSpeed() const { return targetSpeed_; }

    // Reads the vehicle's pose and speed, writes its four inputs (vehicle physics kit's controller).
    void Apply(VehicleController& vehicle, float dt) { ApplyTo(vehicle, dt); }
    template <class Vehicle> void ApplyTo(Vehicle& vehicle, float dt) {
        const Transform& t = vehicle.transform();
        DriveState st{t.Position(), t.Forward(), vehicle.Speed()};
        if (sensing_) st.clearAhead = SenseAhead(st);
        VehicleInputs in = Update(st, dt);
        vehicle.SetSteer(in.steer);
        vehicle.SetThrottle(in.throttle);
        vehicle.SetBrake(in.brake);
        vehicle.SetHandbrake(in.handbrake);
    }

  private:
    Vec3 PointAt(float s) const;
    float Project(Vec3 p);
    float PlanSpeed(float s, float toGoal) const;
    float SteerToward(Vec3 pos, Vec3 fwd, Vec3 target, bool reverse) const;
    VehicleInputs SpeedControl(float speed, float target, float steer) const;

    DriveSettings settings_;
    std::vector<Vec3> path_;
    std::vector<float> cum_; // path distance at each corner
    size_t seg_ = 0;
    float toGoal_ = 0;
    float targetSpeed_ = 0;
    float stuckFor_ = 0;
    float reverseLeft_ = 0;
    float lastSteer_ = 0;
    bool arrived_ = false;
    bool sensing_ = false;
    std::function<bool(const RaycastHit&)> isObstacle_;
    Vec3 aim_{};
    bool hasAim_ = false;
    float blockedFor_ = 0;
};

} // namespace cv
