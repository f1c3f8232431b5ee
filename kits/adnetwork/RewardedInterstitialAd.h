/*
 * Declares the rewarded interstitial, a full-screen ad whose Show takes a reward callback. It adds
 * no state to the shared base, and the private constructor leaves creation to AdNetwork.
 */
#pragma once
#include <functional>
#include <memory>
#include <optional>

#include "kits/adnetwork/FullScreenAd.h"
#include "kits/adnetwork/LoadAdError.h"

namespace kits {

class RewardedInterstitialAd final : public FullScreenAd {
  public:
    using LoadCallback =
        std::function<void(std::shared_ptr<RewardedInterstitialAd>, std::optional<LoadAdError>)>;

    // As RewardedAd::Show: onReward runs on the SDK's thread.
    void Show(RewardCallback onReward);

  private:
    friend class AdNetwork;
    RewardedInterstitialAd(std::string adUnitId, std::weak_ptr<AdNetworkCore> core);
};

} // namespace kits
