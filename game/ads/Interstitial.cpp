/*
 * Cycles an interstitial through load, hold and show. LoadAd requests the current id, OnLoaded
 * either stores the ad in AdView or turns to the next id, and ShowAd presents it and restarts the
 * cycle.
 */
#include "game/ads/Interstitial.h"

#include "engine/core/Registry.h"
#include "game/ads/AdsManagerWrapper.h"
#include "game/ads/AdsRuntime.h"

namespace cv {

void Interstitial::LoadAd() {
    // A unit with no id has nothing to load and stays idle.
    if (!adrotation::BeginFullScreen(*this)) return;
    AdsRuntime& runtime = AdsRuntime::Get();
    kits::AdRequest request = runtime.NewRequest();
    adrotation::LogInterstitialLoading(AdCount);
    runtime.Network().LoadInterstitial(adrotation::CurrentId(*this), request,
                                       loads_.Next<kits::InterstitialAd>(life_, [this](auto ad, auto error) {
                                           OnLoaded(std::move(ad), std::move(error));
                                       }));
}

void Interstitial::OnLoaded(std::shared_ptr<kits::InterstitialAd> ad,
                            std::optional<kits::LoadAdError> error) {
    if (ad) {
        // AdLoading is not cleared on success; ShowAd does that when it uses the ad.
        AdView = std::move(ad);
        return;
    }
    adrotation::LogInterstitialLoadFailed(AdCount, error);
    adrotation::TryNextId(*this);
}

void Interstitial::ShowAd() {
    if (AdView) {
        // Raised before Show, because AppOpen reads it when the app resumes and would otherwise
        // put its own ad on top of this one's return.
        if (AdsManagerWrapper::Instance) AdsManagerWrapper::Instance->AdShown = true;
        AdLoading = false;
        AdView->Show();
    }
    // Also reached when no ad was held, so a show request that displays nothing still goes through
    // the restart.
    adrotation::RestartAfterShow(*this);
}

CV_REGISTER_CLASS(Interstitial) {
    adrotation::RegisterFullScreenFields(r);
    r.Getter("IsAdAvailable", [](Interstitial& u) { return u.IsAdAvailable(); });
    r.Op("LoadAd", &Interstitial::LoadAd).Op("ShowAd", &Interstitial::ShowAd);
}

} // namespace cv
