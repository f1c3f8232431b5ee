#pragma once
// The van's vehicle controller (vehicle physics kit). Its four inputs are a plain struct written by whoever
// drives (the driving controls or the autopilot). The steer input keeps the value it was given (tilt steering
// passes the raw accelerometer, which can go past 1) and is held to full lock only where it turns the wheels;
// throttle, brake and hand brake are clamped to their ranges here, not by callers. A non-number reads as 0.
// Disabled: inputs are stored but not applied, and the body is left to physics or a navigation agent.
#include <array>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "kits/vehicle/VehicleSetup.h"

namespace cv {

class ChassisVehicle;
class GameObject;
class PhysicsWorld;
class Rigidbody;
class WheelRaycaster;

struct VehicleInputs {
    float steer = 0;     // -1 left .. 1 right (full lock); beyond it as given
    float throttle = 0;  // -1 backward .. 1 forward
    float brake = 0;     // 0 .. 1
    float handbrake = 0; // 0 .. 1
};

class VehicleController : public Behaviour {
  public:
    // PUBLIC API (keep stable; other modules code against it) ---------------------------------
    void SetSteer(float v);
    void SetThrottle(float v);
    void SetBrake(float v);
    void SetHandbrake(float v);
    const VehicleInputs& Inputs() const { return inputs_; }
    float Steer() const { return inputs_.steer; }
    float Throttle() const { return inputs_.throttle; }
    float Brake() const { return inputs_.brake; }
    float Handbrake() const { return inputs_.handbrake; }
    // Signed speed along the van's forward axis, metres per second.
    float Speed() const;
    float SpeedKmh() const { return Speed() * 3.6f; }
    // Current front-wheel steering angle in degrees (for drawing).
    float WheelSteerAngle() const;
    // ------------------------------------------------------------------------------------------

    // Set-up (written by the scene builder before the controller is first enabled). ---------------
    // Raycast vehicle on the object's Rigidbody: engine force and brake on the rear wheels, steering on
    // the front ones. A Rigidbody and a chassis box are added when the object has none.
    VehicleSetup setup;
    // Optional wheel objects to draw (front left, front right, rear left, rear right), posed each frame.
    std::vector<GameObject*> wheels;

    VehicleController();
    ~VehicleController() override;
    // After a teleport: zero velocities, forget contacts, settle the suspension. Writing the transform of
    // the moving van does this by itself.
    void ResetVehicle();
    // The hand brake holds the rear wheels still.
    bool RearWheelsLocked() const;
    // Wheel turn about its axle, degrees (for drawing).
    float WheelSpin(int wheel) const;
    bool WheelOnGround(int wheel) const;
    Rigidbody* Body() const { return body_; }
    // The body's box in the vehicle's own space: its solid box collider, or the set-up's chassis.
    void ChassisBox(Vec3& centre, Vec3& size) const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void FixedUpdate() override;
    void LateUpdate() override;

  private:
    void Build(PhysicsWorld& world);
    void Attach();
    void Detach();
    void ReleaseWheels();
    void ClearWheelState();
    float SteerLimit(float speed) const;

    VehicleInputs inputs_;
    Rigidbody* body_ = nullptr;
    PhysicsWorld* world_ = nullptr;
    std::unique_ptr<WheelRaycaster> raycaster_;
    std::unique_ptr<ChassisVehicle> vehicle_;
    bool attached_ = false;
    float steerDeg_ = 0;
    std::array<float, 4> spin_{};
};

} // namespace cv
