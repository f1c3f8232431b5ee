#pragma once
// The rewarded-interstitial offer panel of the ad service: while it is shown the game is paused and a
// five-second countdown runs in real time; at its end the rewarded interstitial is asked for. Declining asks
// for a plain interstitial instead.
#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "game/ads/LifeToken.h"

namespace cv {

class Text;

class RewardedInterPanel : public Behaviour {
  public:
    Text* msg = nullptr;
    int i = kCountdown;

    static constexpr int kCountdown = 5;

    void OnEnable() override;
    void OnDisable() override;

    Routine StartTimer();
    // What the registry's `StartTimer` does: starts that routine on this panel.
    void StartCountdown();
    void Nothanks();
    void Reward();

  private:
    LifeToken life_;
};

} // namespace cv
