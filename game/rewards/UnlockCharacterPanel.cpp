/*
 * Counts down in real time and then requests a rewarded video with the stored Reward action.
 * Enabling starts the routine, and either the end of the count or Nothanks resets the counter and
 * hides the panel.
 */
#include "game/rewards/UnlockCharacterPanel.h"

#include "engine/core/Format.h"
#include "engine/core/GameObject.h"
#include "engine/core/Helpers.h"
#include "engine/core/Registry.h"
#include "engine/ui/Text.h"
#include "game/ads/AdsManagerWrapper.h"

namespace cv {

void UnlockCharacterPanel::OnEnable() {
    StartCountdown();
}

// Deactivating ends the countdown already; a disabled script must not ask for the ad either.
void UnlockCharacterPanel::OnDisable() {
    StopAllRoutines(this);
}

void UnlockCharacterPanel::StartCountdown() {
    StartRoutine(this, StartTimer());
}

Routine UnlockCharacterPanel::StartTimer() {
    while (i > 0) {
        // Shows 5, 4, 3, 2, 1 for a second each; at 0 the loop ends without writing a text.
        if (msg) msg->text = "Ads Starting in " + Str(i) + " sec";
        co_await WaitForSecondsRealtime(1);
        --i;
    }
    // Reward is read only now, so it must be set before the count runs out.
    if (AdsManagerWrapper* service = AdsManagerWrapper::Instance) service->ShowRewardedVideo(Reward);
    i = kCountdown;
    gameObject()->SetActive(false);
}

void UnlockCharacterPanel::Nothanks() {
    StopAllRoutines(this);
    i = kCountdown;
    gameObject()->SetActive(false);
}

CV_REGISTER_CLASS(UnlockCharacterPanel) {
    r.Field("msg", &UnlockCharacterPanel::msg).Field("i", &UnlockCharacterPanel::i);
    r.Field("Reward", &UnlockCharacterPanel::Reward);
    r.Op("StartTimer", &UnlockCharacterPanel::StartCountdown).Op("Nothanks", &UnlockCharacterPanel::Nothanks);
}

} // namespace cv
