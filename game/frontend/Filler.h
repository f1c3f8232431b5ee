#pragma once
// Collapses a bar to zero width every time its object is shown.
#include "engine/core/Component.h"

namespace cv {

class GameObject;

class Filler : public Behaviour {
  public:
    GameObject* FillBar = nullptr;

    void OnEnable() override;
};

} // namespace cv
