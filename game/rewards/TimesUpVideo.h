#pragma once
// The time's-up continue offer (on the game manager object, with Timer and GamePlay): a rewarded video puts
// 60 seconds on the level clock, hides the level-failed screen and lets the level run on.
#include "engine/core/Component.h"
#include "game/ads/LifeToken.h"

namespace cv {

class TimesUpVideo : public Behaviour {
  public:
    static constexpr float kExtraSeconds = 60;
    static constexpr int kFailedScreen = 2;

    void Watch();
    void GiveReward();
    void OnSuceess();

  private:
    LifeToken life_;
};

} // namespace cv
