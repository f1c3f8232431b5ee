#include "kits/adnetwork/FullScreenAd.h"

#include <utility>

#include "kits/adnetwork/AdNetworkCore.h"

namespace kits {

FullScreenAd::FullScreenAd(AdKind kind, std::string adUnitId, std::weak_ptr<AdNetworkCore> core)
    : kind_(kind), adUnitId_(std::move(adUnitId)), core_(std::move(core)) {}

void FullScreenAd::Present(RewardCallback onReward) {
    // An ad that outlived its SDK has nowhere to be shown.
    if (auto core = core_.lock()) core->Show(shared_from_this(), std::move(onReward));
}

} // namespace kits
