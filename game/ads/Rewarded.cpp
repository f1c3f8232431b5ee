/*
 * Loads and shows a rewarded ad and pays out its reward across two threads. ShowAd stores the
 * action in RewardHandle and gives the SDK only the shared flag; Update later finds the flag
 * raised and runs the action.
 */
#include "game/ads/Rewarded.h"

#include "engine/core/Registry.h"
#include "game/ads/AdsManagerWrapper.h"
#include "game/ads/AdsRuntime.h"

namespace cv {

void Rewarded::Update() {
    // Reading and clearing are one atomic step, so a reward raised at the same moment is not lost.
    // Two raised before one tick count as one.
    if (!rewardFlag_->exchange(false)) return;
    // A copy: the action may ask for the next rewarded ad and so replace RewardHandle.
    if (std::function<void()> reward = RewardHandle) reward();
}

void Rewarded::LoadAd() {
    if (!adrotation::BeginFullScreen(*this)) return;
    AdsRuntime& runtime = AdsRuntime::Get();
    kits::AdRequest request = runtime.NewRequest();
    // The rewarded unit writes the interstitial's text.
    adrotation::LogInterstitialLoading(AdCount);
    runtime.Network().LoadRewarded(adrotation::CurrentId(*this), request,
                                   loads_.Next<kits::RewardedAd>(life_, [this](auto ad, auto error) {
                                       OnLoaded(std::move(ad), std::move(error));
                                   }));
}

void Rewarded::OnLoaded(std::shared_ptr<kits::RewardedAd> ad, std::optional<kits::LoadAdError> error) {
    if (ad) {
        AdView = std::move(ad);
        return;
    }
    adrotation::LogInterstitialLoadFailed(AdCount, error);
    adrotation::TryNextId(*this);
}

// Without a loaded ad, _Reward is dropped and the earlier RewardHandle stays in place.
void Rewarded::ShowAd(std::function<void()> _Reward) {
    if (AdView) {
        if (AdsManagerWrapper::Instance) AdsManagerWrapper::Instance->AdShown = true;
        // Stored before Show, so the action is in place by the time the flag can be raised.
        RewardHandle = std::move(_Reward);
        AdLoading = false;
        // Runs on the SDK's thread: only the shared flag is touched there.
        AdView->Show([flag = rewardFlag_](const kits::Reward&) { flag->store(true); });
    }
    adrotation::RestartAfterShow(*this);
}

CV_REGISTER_CLASS(Rewarded) {
    adrotation::RegisterFullScreenFields(r);
    // Backed by the same atomic flag: writing true makes the next Update run RewardHandle as if an
    // ad had paid out.
    r.Property<bool>(
        "isRewarded", [](Rewarded& u) { return u.isRewarded(); },
        [](Rewarded& u, bool v) { u.SetIsRewarded(v); });
    r.Field("RewardHandle", &Rewarded::RewardHandle);
    r.Getter("IsAdAvailable", [](Rewarded& u) { return u.IsAdAvailable(); });
    r.Op("LoadAd", &Rewarded::LoadAd).Op("ShowAd", &Rewarded::ShowAd);
}

} // namespace cv
