/*
 * Makes an interstitial request pass two gates: the plug-ins must be flagged as initialized and an
 * ad service instance must exist; otherwise nothing happens.
 */
#include "game/ads/ShowAds.h"

#include "engine/core/Format.h"
#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "game/ads/AdsManagerWrapper.h"
#include "game/ads/PluginsInitialization.h"

namespace cv {

void ShowAds::OnEnable() {
    if (!PluginsInitialization::isPluginInitialized) return;
    if (AdsManagerWrapper* service = AdsManagerWrapper::Instance) service->ShowInterstitial();
}

// Runs the real OnEnable after logging, so a test request meets the same gates as a shown screen.
void ShowAds::TestingAd() {
    AdsManagerWrapper::LogThrough("ShowAds TestingAd on " + gameObject()->Name());
    AdsManagerWrapper::LogThrough("isPluginInitialized " + Str(PluginsInitialization::isPluginInitialized));
    OnEnable();
}

CV_REGISTER_CLASS(ShowAds) {
    r.Op("TestingAd", &ShowAds::TestingAd);
}

} // namespace cv
