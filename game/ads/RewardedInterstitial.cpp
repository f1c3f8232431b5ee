#include "game/ads/RewardedInterstitial.h"

#include "engine/core/Registry.h"
#include "game/ads/AdsManagerWrapper.h"
#include "game/ads/AdsRuntime.h"
#include "game/ads/SdkValues.h"

namespace cv {

void RewardedInterstitial::Update() {
    if (!rewardFlag_->exchange(false)) return;
    if (std::function<void()> reward = RewardHandle) reward();
}

void RewardedInterstitial::LoadAd() {
    if (AdUnitID.empty()) return;
    if (AdCount < 0 || AdCount >= int(AdUnitID.size())) AdCount = 0;
    AdView = nullptr;
    AdLoading = true;
    AdsRuntime& runtime = AdsRuntime::Get();
    kits::AdRequest request = runtime.NewRequest();
    const std::uint64_t load = ++loadSerial_;
    runtime.Network().LoadRewardedInterstitial(
        AdUnitID[size_t(AdCount)], request,
        life_.Guard([this, load](std::shared_ptr<kits::RewardedInterstitialAd> ad,
                                 std::optional<kits::LoadAdError> error) {
            OnLoaded(load, std::move(ad), std::move(error));
        }));
}

void RewardedInterstitial::adLoadCallback(std::shared_ptr<kits::RewardedInterstitialAd> ad,
                                          std::optional<kits::LoadAdError> error) {
    OnLoaded(loadSerial_, std::move(ad), std::move(error));
}

void RewardedInterstitial::OnLoaded(std::uint64_t load, std::shared_ptr<kits::RewardedInterstitialAd> ad,
                                    std::optional<kits::LoadAdError>) {
    if (load != loadSerial_) return;
    if (ad) {
        AdView = std::move(ad);
        return;
    }
    if (AdCount < int(AdUnitID.size()) - 1) {
        ++AdCount;
        LoadAd();
    } else {
        AdLoading = false;
        AdCount = 0;
    }
}

void RewardedInterstitial::ShowAd(std::function<void()> _Reward) {
    if (AdView) {
        if (AdsManagerWrapper::Instance) AdsManagerWrapper::Instance->AdShown = true;
        RewardHandle = std::move(_Reward);
        AdLoading = false;
        AdView->Show([flag = rewardFlag_](const kits::Reward&) { flag->store(true); });
    } else if (!AdLoading) {
        LoadAd();
    }
    if (!AdLoading) {
        AdCount = 0;
        LoadAd();
    }
}

bool RewardedInterstitial::IsAdAvailable() {
    if (AdView) return true;
    if (!AdLoading) LoadAd();
    return false;
}

void RewardedInterstitial::RewardedCompleted(kits::Reward) {
    rewardFlag_->store(true);
}

CV_REGISTER_CLASS(RewardedInterstitial) {
    r.Getter("AdView",
             [](RewardedInterstitial& u) { return u.AdView ? Value(u.AdView->GetAdUnitId()) : Value(); });
    r.Field("AdUnitID", &RewardedInterstitial::AdUnitID).Field("AdCount", &RewardedInterstitial::AdCount);
    r.Field("AdLoading", &RewardedInterstitial::AdLoading);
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
