#pragma once
// A free look: every frame it turns its object by the pointer's movement axes, without limits or inertia.
#include "engine/core/Component.h"

namespace cv {

class FPSCamMove : public Behaviour {
  public:
    float speed = 1;
    float horizontalSpeed = 2;
    float verticalSpeed = 2;

    void Update() override;
};

} // namespace cv
