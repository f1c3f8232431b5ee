#pragma once
// The rewarded unit: as the interstitial unit, and it passes the player's reward back to the game. The SDK
// reports the reward on its own thread, so that callback only raises a flag; the unit's next frame tick runs
// the reward action on the main thread.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "game/ads/AdRotation.h"
#include "game/ads/LifeToken.h"
#include "kits/adnetwork/RewardedAd.h"

namespace cv {

class Rewarded : public Behaviour {
  public:
    std::shared_ptr<kits::RewardedAd> AdView;
    std::vector<std::string> AdUnitID;
    int AdCount = 0;
    bool AdLoading = false;
    std::function<void()> RewardHandle;

    bool IsAdAvailable() const { return AdView != nullptr; }
    bool isRewarded() const { return rewardFlag_->load(); }
    void SetIsRewarded(bool v) { rewardFlag_->store(v); }

    void Update() override;

    void LoadAd();
    void ShowAd(std::function<void()> _Reward);

  private:
    void OnLoaded(std::shared_ptr<kits::RewardedAd> ad, std::optional<kits::LoadAdError> error);

    // Shared with the SDK's reward callback, which may run after this unit is gone.
    std::shared_ptr<std::atomic<bool>> rewardFlag_ = std::make_shared<std::atomic<bool>>(false);
    adrotation::LoadSerial loads_;
    LifeToken life_;
};

} // namespace cv
