#pragma once
// The walking on-foot character (walking-character kit): moves its object on the ground at walking speed,
// driven by the on-foot controls (the "Joystick Move X/Y" axes, or the "Left"/"Right"/"Forward"/"Back"
// buttons) relative to the view it is watched through, and kept on the walkable area of the scene's navmesh.
// An autopilot (or a test) can steer it instead with a world direction. It only moves the transform: the
// collider and kinematic body on the same object follow it, so trigger volumes see the character.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace cv {

class GameObject;

class CharacterWalker : public Behaviour {
  public:
    float speed = 4.0f;         // metres per second at full deflection
    GameObject* view = nullptr; // the camera the controls are relative to; world axes when unset
    float meshSearch = 2.0f;    // metres around a step in which the walkable area is looked for

    // Steers with a world direction (its length, up to 1, is the deflection) until cleared; input is ignored.
    void SetSteering(Vec3 worldDirection);
    void ClearSteering() { steering_ = false; }
    bool Steered() const { return steering_; }

    // The move asked for this frame, on the ground plane, length 0..1.
    Vec3 DesiredMove() const;
    // Moves by one step of dt seconds (the frame tick calls it with the frame time).
    void Step(float dt);

    void Update() override;

  private:
    Vec3 steer_{};
    bool steering_ = false;
};

} // namespace cv
