#pragma once
// The van's vehicle controller (vehicle physics kit). Its four inputs are a plain struct written by whoever
// drives (the driving controls or the autopilot); values outside their range are clamped here, not by callers.
// Disabled: inputs are stored but not applied, and the body is left to physics or a navigation agent.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace cv {

struct VehicleInputs {
    float steer = 0;     // -1 left .. 1 right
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

private:
    VehicleInputs inputs_;
};

} // namespace cv
