#include "game/ads/Rewarded.h"

#include "engine/core/Registry.h"
#include "game/ads/AdsManagerWrapper.h"
#include "game/ads/AdsRuntime.h"

namespace cv {

void Rewarded::Update() {
    if (!rewardFlag_->exchange(false)) return;
    // A copy: the action may ask for the next rewarded ad and so replace RewardHandle.
    if (std::function<void()> reward = RewardHandle) reward();
}

void Rewarded::LoadAd() {
    if (AdUnitID.empty()) return;
    if (AdCount < 0 || AdCount >= int(AdUnitID.size())) AdCount = 0;
    AdView = nullptr;
    AdLoading = true;
    AdsRuntime& runtime = AdsRuntime::Get();
    kits::AdRequest request = runtime.NewRequest();
    // The rewarded unit writes the interstitial's text.
    AdsManagerWrapper::LogThrough("interstitial Loading ID Number" + std::to_string(AdCount));
    const std::uint64_t load = ++loadSerial_;
    runtime.Network().LoadRewarded(AdUnitID[size_t(AdCount)], request,
                                   life_.Guard([this, load](std::shared_ptr<kits::RewardedAd> ad,
                                                            std::optional<kits::LoadAdError> error) {
                                       OnLoaded(load, std::move(ad), std::move(error));
                                   }));
}

void Rewarded::OnLoaded(std::uint64_t load, std::shared_ptr<kits::RewardedAd> ad,
                        std::optional<kits::LoadAdError> error) {
    if (load != loadSerial_) return;
    if (ad) {
        AdView = std::move(ad);
        return;
    }
    AdsManagerWrapper::LogThrough("interstitial failed Loading ID Number" + std::to_string(AdCount) +
                                  (error ? error->GetMessage() : std::string()));
    if (AdCount < int(AdUnitID.size()) - 1) {
        ++AdCount;
        LoadAd();
    } else {
        AdLoading = false;
        AdCount = 0;
    }
}

void Rewarded::ShowAd(std::function<void()> _Reward) {
    if (AdView) {
        if (AdsManagerWrapper::Instance) AdsManagerWrapper::Instance->AdShown = true;
        RewardHandle = std::move(_Reward);
        AdLoading = false;
        // Runs on the SDK's thread: only the shared flag is touched there.
        AdView->Show([flag = rewardFlag_](const kits::Reward&) { flag->store(true); });
    }
    if (!AdLoading) {
        AdCount = 0;
        LoadAd();
    }
}

CV_REGISTER_CLASS(Rewarded) {
    r.Getter("AdView", [](Rewarded& u) { return u.AdView ? Value(u.AdView->GetAdUnitId()) : Value(); });
    r.Field("AdUnitID", &Rewarded::AdUnitID).Field("AdCount", &Rewarded::AdCount);
    r.Field("AdLoading", &Rewarded::AdLoading);
    r.Property<bool>(
        "isRewarded", [](Rewarded& u) { return u.isRewarded(); },
        [](Rewarded& u, bool v) { u.SetIsRewarded(v); });
    r.Field("RewardHandle", &Rewarded::RewardHandle);
    r.Getter("IsAdAvailable", [](Rewarded& u) { return u.IsAdAvailable(); });
    r.Op("LoadAd", &Rewarded::LoadAd).Op("ShowAd", &Rewarded::ShowAd);
}

} // namespace cv
