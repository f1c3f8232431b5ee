/*
 * Lets a level continue after a rewarded video. Watch requests the ad and lowers the latch, the
 * callback passes through GrantOnce, and OnSuceess restarts the clock and clears the failed
 * screen. Timer and GamePlay must be on this same object.
 */
#include "game/rewards/TimesUpVideo.h"

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "game/ads/AdsManagerWrapper.h"
#include "game/ads/PluginsInitialization.h"
#include "game/mission/GamePlay.h"
#include "game/mission/Timer.h"
#include "game/mission/UIManager.h"
#include "game/rewards/RewardLatch.h"

namespace cv {

void TimesUpVideo::Watch() {
    if (!PluginsInitialization::isPluginInitialized) return;
    if (AdsManagerWrapper* service = AdsManagerWrapper::Instance)
        service->ShowRewardedVideo(life_.Guard([this] { GiveReward(); }));
    rewards::LowerLatch();
}

void TimesUpVideo::GiveReward() {
    rewards::GrantOnce([this] { OnSuceess(); });
}

void TimesUpVideo::OnSuceess() {
    if (auto* timer = gameObject()->GetComponent<Timer>()) {
        timer->check = true;
        // The time is replaced, not added to: the clock reads 60 whatever was left on it.
        timer->time = kExtraSeconds;
    }
    // LevelFailed stopped time, so it is restarted here, before the GamePlay check that may end
    // the method early.
    Time::SetTimeScale(1);
    auto* game = gameObject()->GetComponent<GamePlay>();
    if (!game) return;
    UIManager* ui = game->UI_Manager ? game->UI_Manager->GetComponent<UIManager>() : nullptr;
    if (ui && ui->Screens)
        if (GameObject* failed = ui->Screens->Child(kFailedScreen)) failed->SetActive(false);
    if (game->FPControl) game->FPControl->SetActive(false);
}

CV_REGISTER_CLASS(TimesUpVideo) {
    r.Op("Watch", &TimesUpVideo::Watch).Op("GiveReward", &TimesUpVideo::GiveReward);
    r.Op("OnSuceess", &TimesUpVideo::OnSuceess);
}

} // namespace cv
