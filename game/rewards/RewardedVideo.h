#pragma once
// A watch-a-video button: asks for a rewarded video once the ad plug-ins are ready; the reward only marks
// the reward latch.
#include "engine/core/Component.h"
#include "game/ads/LifeToken.h"

namespace cv {

class RewardedVideo : public Behaviour {
  public:
    void showRewardedVideo();
    void GiveReward();

  private:
    LifeToken life_;
};

} // namespace cv
