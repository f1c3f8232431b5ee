/*
 * Serves ads that pay a reward, with loading driven partly by the questions asked of it. ShowAd
 * and IsAdAvailable both call LoadAd when there is no ad and AdLoading is false. A reward raises
 * the shared flag, which Update turns into one call of RewardHandle.
 */
#include "game/ads/RewardedInterstitial.h"

#include "engine/core/Registry.h"
#include "game/ads/AdsManagerWrapper.h"
#include "game/ads/AdsRuntime.h"
#include "game/ads/SdkValues.h"

namespace cv {

void RewardedInterstitial::Update() {
    if (!rewardFlag_->exchange(false)) return;
    // The action is copied first, since it may call ShowAd and so overwrite RewardHandle while it
    // is running.
    if (std::function<void()> reward = RewardHandle) reward();
}

void RewardedInterstitial::LoadAd() {
    if (!adrotation::BeginFullScreen(*this)) return;
    AdsRuntime& runtime = AdsRuntime::Get();
    kits::AdRequest request = runtime.NewRequest();
    runtime.Network().LoadRewardedInterstitial(
        adrotation::CurrentId(*this), request,
        loads_.Next<kits::RewardedInterstitialAd>(
            life_, [this](auto ad, auto error) { OnLoaded(std::move(ad), std::move(error)); }));
}

// Goes straight to OnLoaded, without the loads_ and life_ wrapping that LoadAd gives its callback,
// so the unit must be alive when this is called.
void RewardedInterstitial::adLoadCallback(std::shared_ptr<kits::RewardedInterstitialAd> ad,
                                          std::optional<kits::LoadAdError> error) {
    OnLoaded(std::move(ad), std::move(error));
}

void RewardedInterstitial::OnLoaded(std::shared_ptr<kits::RewardedInterstitialAd> ad,
                                    std::optional<kits::LoadAdError>) {
    if (ad) {
        AdView = std::move(ad);
        return;
    }
    // The error is ignored; a missing ad is the sole sign of failure.
    adrotation::TryNextId(*this);
}

void RewardedInterstitial::ShowAd(std::function<void()> _Reward) {
    if (AdView) {
        if (AdsManagerWrapper::Instance) AdsManagerWrapper::Instance->AdShown = true;
        RewardHandle = std::move(_Reward);
        AdLoading = false;
        // The lambda holds the flag and not this, so a late reward cannot touch a freed unit.
        AdView->Show([flag = rewardFlag_](const kits::Reward&) { flag->store(true); });
    } else if (!AdLoading) {
        // _Reward is not kept for the ad being loaded; the caller has to ask again with it.
        LoadAd();
    }
    adrotation::RestartAfterShow(*this);
}

// Not a pure query: asking can start a load, and that call still returns false.
bool RewardedInterstitial::IsAdAvailable() {
    if (AdView) return true;
    if (!AdLoading) LoadAd();
    return false;
}

// Has the same effect as the lambda in ShowAd; the reward's type and amount are ignored.
void RewardedInterstitial::RewardedCompleted(kits::Reward) {
    rewardFlag_->store(true);
}

CV_REGISTER_CLASS(RewardedInterstitial) {
    adrotation::RegisterFullScreenFields(r);
    r.Property<bool>(
        "isRewarded", [](RewardedInterstitial& u) { return u.isRewarded(); },
        [](RewardedInterstitial& u, bool v) { u.SetIsRewarded(v); });
    r.Field("RewardHandle", &RewardedInterstitial::RewardHandle);
    r.Op("LoadAd", &RewardedInterstitial::LoadAd).Op("ShowAd", &RewardedInterstitial::ShowAd);
    r.Op("IsAdAvailable", &RewardedInterstitial::IsAdAvailable);
    r.Op("RewardedCompleted", &RewardedInterstitial::RewardedCompleted);
    // adLoadCallback takes SDK objects that no driver value can stand for; it is reachable from code only.
}

} // namespace cv
