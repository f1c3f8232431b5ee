#pragma once
// The first-person kit's mouse look: lookX turns the player about the world's up axis, lookY pitches the view
// object (the camera under the player) within pitch limits.
#include "engine/core/Component.h"

namespace cv {

class GameObject;

class FPSMouseLook : public Behaviour {
  public:
    GameObject* view = nullptr; // pitched object (the player's camera); heading only when unset
    float sensitivity = 2.0f;   // degrees per unit of look input
    float minPitch = -80, maxPitch = 80;

    float Pitch() const { return pitch_; }
    void Update() override;

  private:
    float pitch_ = 0;
};

} // namespace cv
