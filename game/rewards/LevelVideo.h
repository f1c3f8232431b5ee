#pragma once
// The level unlock offer of level selection (on the object of LevelSelection): a rewarded video unlocks the
// offered level and moves the offer to the level after it.
#include "engine/core/Component.h"
#include "game/ads/LifeToken.h"

namespace cv {

class LevelVideo : public Behaviour {
  public:
    void OnWatchVideo(int num);
    void GiveReward();
    void OnSucess();

    int LevelN() const { return level_n; }

  private:
    int level_n = 0;
    LifeToken life_;
};

} // namespace cv
