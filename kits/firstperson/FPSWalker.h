#pragma once
// The first-person kit's walker: moves the player on the ground plane relative to its heading, strafing with
// moveX and walking with moveY (their combined push is capped at full speed).
#include "engine/core/Component.h"

namespace cv {

class FPSWalker : public Behaviour {
  public:
    float walkSpeed = 4.0f; // metres per second at full push

    void Update() override;
};

} // namespace cv
