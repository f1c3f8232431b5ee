/*
 * Runs a paused countdown that ends in a rewarded interstitial. Enabling the panel stops time and
 * starts the routine; disabling it, by whichever path, stops the routine and sets time running
 * again.
 */
#include "game/rewards/RewardedInterPanel.h"

#include "engine/core/Format.h"
#include "engine/core/GameObject.h"
#include "engine/core/Helpers.h"
#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/ui/Text.h"
#include "game/ads/AdsManagerWrapper.h"

namespace cv {

void RewardedInterPanel::OnEnable() {
    Time::SetTimeScale(0);
    StartCountdown();
}

void RewardedInterPanel::OnDisable() {
    StopAllRoutines(this);
    Time::SetTimeScale(1);
}

void RewardedInterPanel::StartCountdown() {
    StartRoutine(this, StartTimer());
}

Routine RewardedInterPanel::StartTimer() {
    while (i > 0) {
        if (msg) msg->text = Str(i);
        // The wait must use real time: OnEnable set the time scale to 0, so a scaled wait would
        // never end.
        co_await WaitForSecondsRealtime(1);
        --i;
    }
    if (AdsManagerWrapper* service = AdsManagerWrapper::Instance)
        service->ShowRewardedInterStitial(life_.Guard([this] { Reward(); }));
    // Reset before deactivating, because OnDisable stops this panel's routines. The next opening
    // then counts from 5 again.
    i = kCountdown;
    gameObject()->SetActive(false);
}

void RewardedInterPanel::Nothanks() {
    StopAllRoutines(this);
    i = kCountdown;
    if (AdsManagerWrapper* service = AdsManagerWrapper::Instance) service->ShowInterstitial();
    gameObject()->SetActive(false);
}

// Grants nothing; it only makes sure the panel is closed.
void RewardedInterPanel::Reward() {
    gameObject()->SetActive(false);
}

CV_REGISTER_CLASS(RewardedInterPanel) {
    r.Field("msg", &RewardedInterPanel::msg).Field("i", &RewardedInterPanel::i);
    r.Op("StartTimer", &RewardedInterPanel::StartCountdown);
    r.Op("Nothanks", &RewardedInterPanel::Nothanks).Op("Reward", &RewardedInterPanel::Reward);
}

} // namespace cv
