/*
 * Tags the ad as a rewarded interstitial and hands the caller's reward callback on to the shared
 * base's Present.
 */
#include "kits/adnetwork/RewardedInterstitialAd.h"

#include <utility>

namespace kits {

RewardedInterstitialAd::RewardedInterstitialAd(std::string adUnitId, std::weak_ptr<AdNetworkCore> core)
    : FullScreenAd(AdKind::RewardedInterstitial, std::move(adUnitId), std::move(core)) {}

void RewardedInterstitialAd::Show(RewardCallback onReward) {
    Present(std::move(onReward));
}

} // namespace kits
