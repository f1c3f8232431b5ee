#pragma once
// A locked level's lock cover on the level grid (on the object of LevelSelection): tapping it offers the
// level for a rewarded video through the ad service's unlock panel (a five-second countdown the player can
// decline). The reward unlocks that level; the grid then shows it open, and the level after it offered, as
// it would on the next visit. With no video at hand the service's no-video notice says so.
#include "engine/core/Component.h"
#include "game/ads/LifeToken.h"

namespace cv {

class LockedLevelOffer : public Behaviour {
  public:
    void OnLockTapped(int num);
    void GiveReward();
    void OnSucess();

    int LevelN() const { return level_n; }

  private:
    int level_n = 0;
    LifeToken life_;
};

} // namespace cv
