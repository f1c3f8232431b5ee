#pragma once
// The look-around control of the car controls: while it is held the free-look camera above the van shows
// (its FPSCamMove turns it by the finger's movement), facing the van's way each time it is pressed; letting
// go, or the control going away while held, brings the driving view back.
#include "engine/core/Component.h"

namespace cv {

class GameObject;

class LookButton : public Behaviour {
  public:
    GameObject* view = nullptr; // the free-look camera's object

    void Press();
    void Release();
    void OnDisable() override;
};

} // namespace cv
