/*
 * Builds the interstitial log lines and sends them through AdsManagerWrapper::LogThrough, so they
 * are written even when no service is alive; a failure without an error object ends after the
 * number.
 */
#include "game/ads/AdRotation.h"

#include "game/ads/AdsManagerWrapper.h"

namespace cv::adrotation {

void LogInterstitialLoading(int adCount) {
    AdsManagerWrapper::LogThrough("interstitial Loading ID Number" + std::to_string(adCount));
}

void LogInterstitialLoadFailed(int adCount, const std::optional<kits::LoadAdError>& error) {
    AdsManagerWrapper::LogThrough("interstitial failed Loading ID Number" + std::to_string(adCount) +
                                  (error ? error->GetMessage() : std::string()));
}

} // namespace cv::adrotation
