#pragma once
// Dimensions and tuning of one vehicle, in the vehicle object's local space (X right, Y up, Z forward; the
// defaults put the origin on the road under the van's middle). The scene builder sets it before the
// controller is first enabled.
#include <array>

#include "engine/core/Math.h"

namespace cv {

struct VehicleSetup {
    // Chassis box (used when the object has no solid collider of its own).
    Vec3 chassisCenter{0, 1.15f, 0};
    Vec3 chassisHalfExtents{0.95f, 0.65f, 2.4f};
    float mass = 1500;
    // Low and a little forward: steady in hard turns, not nose-heavy under braking.
    Vec3 centerOfMass{0, 0.45f, 0.1f};

    // Suspension mounting points: front left, front right, rear left, rear right.
    std::array<Vec3, 4> wheelPositions{
        {{-0.85f, 0.62f, 1.5f}, {0.85f, 0.62f, 1.5f}, {-0.85f, 0.62f, -1.45f}, {0.85f, 0.62f, -1.45f}}};
    float wheelRadius = 0.38f;
    float suspensionRestLength = 0.34f;
    float suspensionStiffness = 25; // per unit of chassis mass
    float suspensionCompression = 2.4f;
    float suspensionRelaxation = 3.2f;
    float maxSuspensionTravel = 0.25f; // metres
    float frictionSlip = 1.6f;         // tyre grip (1 = one g)
    float rollInfluence = 0.05f;       // 0: side forces act at the centre of mass, no body roll

    float maxEngineForce = 5400;        // newtons, shared by the rear wheels
    float maxBrakeForce = 12000;        // newtons, rear wheels
    float coastBrakeForce = 1100;       // rolling resistance with no pedal pressed
    float dragCoefficient = 1.2f;       // newtons per (m/s)^2
    float maxSpeed = 16.8f;             // m/s (about 60 km/h)
    float maxReverseSpeed = 5.5f;       // m/s
    float maxSteerAngle = 34;           // degrees, at walking pace
    float highSpeedSteerFactor = 0.45f; // share of the steering angle left at top speed
    float steerSpeed = 150;             // degrees per second
    float handbrakeGrip = 0.5f;         // share of the rear grip left with the hand brake on
};

} // namespace cv
