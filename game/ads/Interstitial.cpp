#include "game/ads/Interstitial.h"

#include "engine/core/Registry.h"
#include "game/ads/AdsManagerWrapper.h"
#include "game/ads/AdsRuntime.h"

namespace cv {

void Interstitial::LoadAd() {
    // A unit with no id has nothing to load and stays idle.
    if (AdUnitID.empty()) return;
    if (AdCount < 0 || AdCount >= int(AdUnitID.size())) AdCount = 0;
    AdView = nullptr;
    AdLoading = true;
    AdsRuntime& runtime = AdsRuntime::Get();
    kits::AdRequest request = runtime.NewRequest();
    AdsManagerWrapper::LogThrough("interstitial Loading ID Number" + std::to_string(AdCount));
    const std::uint64_t load = ++loadSerial_;
    runtime.Network().LoadInterstitial(AdUnitID[size_t(AdCount)], request,
                                       life_.Guard([this, load](std::shared_ptr<kits::InterstitialAd> ad,
                                                                std::optional<kits::LoadAdError> error) {
                                           OnLoaded(load, std::move(ad), std::move(error));
                                       }));
}

void Interstitial::OnLoaded(std::uint64_t load, std::shared_ptr<kits::InterstitialAd> ad,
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

void Interstitial::ShowAd() {
    if (AdView) {
        if (AdsManagerWrapper::Instance) AdsManagerWrapper::Instance->AdShown = true;
        AdLoading = false;
        AdView->Show();
    }
    if (!AdLoading) {
        AdCount = 0;
        LoadAd();
    }
}

CV_REGISTER_CLASS(Interstitial) {
    r.Getter("AdView", [](Interstitial& u) { return u.AdView ? Value(u.AdView->GetAdUnitId()) : Value(); });
    r.Field("AdUnitID", &Interstitial::AdUnitID).Field("AdCount", &Interstitial::AdCount);
    r.Field("AdLoading", &Interstitial::AdLoading);
    r.Getter("IsAdAvailable", [](Interstitial& u) { return u.IsAdAvailable(); });
    r.Op("LoadAd", &Interstitial::LoadAd).Op("ShowAd", &Interstitial::ShowAd);
}

} // namespace cv
