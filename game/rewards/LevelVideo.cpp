/*
 * Unlocks a level in exchange for a rewarded video. OnWatchVideo notes the level and requests the
 * ad, the ad's callback enters GiveReward, and the shared latch lets OnSucess run once per
 * request. OnSucess saves the unlock and then updates the level grid.
 */
#include "game/rewards/LevelVideo.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Registry.h"
#include "game/ads/AdsManagerWrapper.h"
#include "game/frontend/LevelSelection.h"
#include "game/mission/LevelTraits.h"
#include "game/mission/ObjectLinks.h"
#include "game/rewards/RewardLatch.h"

namespace cv {
namespace {} // namespace

void LevelVideo::OnWatchVideo(int num) {
    // Stored before the request because the callback carries no level number; OnSucess reads it
    // from here.
    level_n = num;
    if (AdsManagerWrapper* service = AdsManagerWrapper::Instance)
        service->ShowRewardedVideo(life_.Guard([this] { GiveReward(); }));
    rewards::LowerLatch();
}

void LevelVideo::GiveReward() {
    rewards::GrantOnce([this] { OnSucess(); });
}

void LevelVideo::OnSucess() {
    Log::Info("Level n " + std::to_string(level_n));
    // Saved before the grid is looked up, so the unlock holds even without a LevelSelection.
    Prefs::SetInt("level" + std::to_string(level_n), 1);
    auto* selection = gameObject()->GetComponent<LevelSelection>();
    if (!selection) return;
    const auto& levels = selection->Levels;
    auto entry = [&](int n) { return n >= 0 && n < int(levels.size()) ? levels[size_t(n)] : nullptr; };
    ShowChild(entry(level_n), 1, false);
    // With level_n 4, entry 4 loses child 1, while entry 5 gains child 1 and loses child 2. The
    // last level has no follower to update.
    if (!TraitsOfLevel(level_n).lastLevel) {
        ShowChild(entry(level_n + 1), 1, true);
        ShowChild(entry(level_n + 1), 2, false);
    }
}

CV_REGISTER_CLASS(LevelVideo) {
    r.Getter("level_n", [](LevelVideo& v) { return v.LevelN(); });
    r.Op("OnWatchVideo", &LevelVideo::OnWatchVideo).Op("GiveReward", &LevelVideo::GiveReward);
    r.Op("OnSucess", &LevelVideo::OnSucess);
}

} // namespace cv
