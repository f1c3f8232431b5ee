#pragma once
// A pointer follower: every frame it puts its object and a marker image at the pointer's screen position.
#include "engine/core/Component.h"

namespace cv {

class GameObject;

class MouseDrag : public Behaviour {
  public:
    GameObject* img = nullptr;

    void Update() override;
};

} // namespace cv
