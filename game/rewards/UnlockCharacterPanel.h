#pragma once
// The unlock offer panel of the ad service: a five-second countdown in real time, then the rewarded video
// with the reward action the ad service handed over. Declining asks for nothing.
#include <functional>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"

namespace cv {

class Text;

class UnlockCharacterPanel : public Behaviour {
  public:
    Text* msg = nullptr;
    int i = kCountdown;
    std::function<void()> Reward;

    static constexpr int kCountdown = 5;

    void OnEnable() override;
    void OnDisable() override;

    Routine StartTimer();
    // What the registry's `StartTimer` does: starts that routine on this panel.
    void StartCountdown();
    void Nothanks();
};

} // namespace cv
