#include "game/rewards/LockedLevelOffer.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Registry.h"
#include "game/ads/AdsManagerWrapper.h"
#include "game/frontend/LevelSelection.h"
#include "game/rewards/RewardLatch.h"
#include "game/rewards/UnlockCharacterPanel.h"

namespace cv {
namespace {
bool Unlocked(int n) {
    return Prefs::GetInt("level" + std::to_string(n), 0) == 1;
}
} // namespace

void LockedLevelOffer::OnLockTapped(int num) {
    AdsManagerWrapper* service = AdsManagerWrapper::Instance;
    if (!service) return;
    level_n = num;
    service->ShowRewardedHandler(life_.Guard([this] { GiveReward(); }));
    rewards::LowerLatch();
    // The service opens its unlock panel only with a rewarded ad at hand; otherwise it starts a load.
    bool offered = service->UnlockPanel && service->UnlockPanel->gameObject()->ActiveInHierarchy();
    if (!offered && service->NoRewardedNotifierPanel) service->NoRewardedNotifierPanel->SetActive(true);
}

void LockedLevelOffer::GiveReward() {
    rewards::GrantOnce([this] { OnSucess(); });
}

void LockedLevelOffer::OnSucess() {
    Log::Info("Level unlocked " + std::to_string(level_n));
    Prefs::SetInt("level" + std::to_string(level_n), 1);
    auto* selection = gameObject()->GetComponent<LevelSelection>();
    if (!selection) return;
    selection->LevelActivate();
    // The grid leaves the offer of a level that has just come next as it was: hidden while it was locked.
    const auto& levels = selection->Levels;
    for (int n = 1; n < int(levels.size()); ++n)
        if (levels[size_t(n)] && !Unlocked(n) && Unlocked(n - 1))
            if (GameObject* offer = levels[size_t(n)]->Child(1)) offer->SetActive(true);
}

CV_REGISTER_CLASS(LockedLevelOffer) {
    r.Getter("level_n", [](LockedLevelOffer& v) { return v.LevelN(); });
    r.Op("OnLockTapped", &LockedLevelOffer::OnLockTapped).Op("GiveReward", &LockedLevelOffer::GiveReward);
    r.Op("OnSucess", &LockedLevelOffer::OnSucess);
}

} // namespace cv
