/*
 * Tags the ad as rewarded and hands the caller's reward callback to the shared base.
 */
#include "kits/adnetwork/RewardedAd.h"

#include <utility>

namespace kits {

RewardedAd::RewardedAd(std::string adUnitId, std::weak_ptr<AdNetworkCore> core)
    : FullScreenAd(AdKind::Rewarded, std::move(adUnitId), std::move(core)) {}

void RewardedAd::Show(RewardCallback onReward) {
    Present(std::move(onReward));
}

} // namespace kits
