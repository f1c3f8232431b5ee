/*
 * Forwards front-end requests to the ad service, reading its Instance afresh on each call, so a
 * service that appears later is picked up. The readiness query reads a static flag and works
 * without the service.
 */
#include "game/frontend/AdsBridge.h"

#include "game/ads/AdsManagerWrapper.h"
#include "game/ads/PluginsInitialization.h"

namespace cv::frontend {

void ShowInterstitial() {
    if (AdsManagerWrapper* ads = AdsManagerWrapper::Instance) ads->ShowInterstitial();
}

void ShowAppOpen() {
    if (AdsManagerWrapper* ads = AdsManagerWrapper::Instance) ads->ShowAppOpen();
}

void ShowTopBanner() {
    if (AdsManagerWrapper* ads = AdsManagerWrapper::Instance)
        ads->ShowBanner(kits::AdPosition::Top, AdSizeValue{});
}

void ShowRewardedInterstitialOffer() {
    if (AdsManagerWrapper* ads = AdsManagerWrapper::Instance) ads->ShowRewardedInterStitialHandler();
}

bool PluginsInitialized() {
    return PluginsInitialization::isPluginInitialized;
}

} // namespace cv::frontend
