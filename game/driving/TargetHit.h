#pragma once
// A shootable target with a health label.
#include "engine/core/Component.h"

namespace cv {

class Text;

class TargetHit : public Behaviour {
  public:
    float health = 50;
    Text* Health = nullptr;

    void TakeDemage(float amount);
};

} // namespace cv
