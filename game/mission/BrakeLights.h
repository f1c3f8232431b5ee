#pragma once
// Holder of the van's brake-light object, for the driving controls to show and hide.
#include "engine/core/Component.h"

namespace cv {

class GameObject;

class BrakeLights : public Behaviour {
  public:
    GameObject* BrakeLight = nullptr;
};

} // namespace cv
