#pragma once
// The start-up canvas: every time it is shown it waits five seconds of game time, asks for the app-open ad
// and loads the next scene (the menu). Hiding it before the wait ends cancels both.
#include "engine/core/Component.h"
#include "engine/core/Routine.h"

namespace cv {

class InitialCanvas : public Behaviour {
  public:
    static constexpr float kWaitSeconds = 5;

    void OnEnable() override;
    void OnDisable() override;
    Routine Wait(float wait);
};

} // namespace cv
