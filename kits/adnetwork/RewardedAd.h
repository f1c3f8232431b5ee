#pragma once
#include <functional>
#include <memory>
#include <optional>

#include "kits/adnetwork/FullScreenAd.h"
#include "kits/adnetwork/LoadAdError.h"

namespace kits {

class RewardedAd final : public FullScreenAd {
  public:
    using LoadCallback = std::function<void(std::shared_ptr<RewardedAd>, std::optional<LoadAdError>)>;

    // onReward runs on the SDK's thread once the player has earned the reward (never posted to the main
    // thread); closing the ad earlier earns nothing.
    void Show(RewardCallback onReward);

  private:
    friend class AdNetwork;
    RewardedAd(std::string adUnitId, std::weak_ptr<AdNetworkCore> core);
};

} // namespace kits
