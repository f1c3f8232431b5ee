/*
 * Asks the ad service for ads a short delay after its panel is enabled, and swaps the banners back
 * when the panel is disabled. OnEnable and the registered ShowAds op start the same routine.
 */
#include "game/ads/AdShower.h"

#include "engine/core/Helpers.h"
#include "engine/core/Registry.h"
#include "game/ads/AdsManagerWrapper.h"

namespace cv {

void AdShower::OnEnable() {
    StartShowAds();
}

void AdShower::OnDisable() {
    // Deactivating the panel ends the wait already; a disabled script must not ask for ads either.
    StopAllRoutines(this);
    if (!ShowRectBanner) return;
    if (AdsManagerWrapper* service = AdsManagerWrapper::Instance) {
        service->HideRectBanner();
        // Once start-up is done HideRectBanner has already brought the top banner back and this
        // call returns early; before that HideRectBanner does nothing and this call makes the
        // request.
        service->ShowBanner(kits::AdPosition::Top, service->adaptiveSize);
    }
}

void AdShower::StartShowAds() {
    StartRoutine(this, ShowAds());
}

Routine AdShower::ShowAds() {
    co_await WaitForSecondsRealtime(kDelay);
    // Looked up after the wait, because the service may have gone during the delay.
    AdsManagerWrapper* service = AdsManagerWrapper::Instance;
    if (!service) co_return;
    if (ShowBanner) service->ShowBanner(kits::AdPosition::Top, service->adaptiveSize);
    if (ShowRectBanner) {
        service->ShowRectBanner(kits::AdPosition::BottomLeft, kits::AdSize::MediumRectangle());
        service->HideBanner();
    }
    if (ShowIntestitial) service->ShowInterstitial();
}

CV_REGISTER_CLASS(AdShower) {
    r.Field("ShowBanner", &AdShower::ShowBanner).Field("ShowRectBanner", &AdShower::ShowRectBanner);
    r.Field("ShowIntestitial", &AdShower::ShowIntestitial);
    r.Op("ShowAds", &AdShower::StartShowAds);
}

} // namespace cv
