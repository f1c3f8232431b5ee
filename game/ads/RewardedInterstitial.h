#pragma once
// The rewarded-interstitial unit: as the rewarded unit; a show request or availability test that finds it
// idle with no ad starts a load. It logs nothing.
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
#include "kits/adnetwork/Reward.h"
#include "kits/adnetwork/RewardedInterstitialAd.h"

namespace cv {

class RewardedInterstitial : public Behaviour {
  public:
    std::shared_ptr<kits::RewardedInterstitialAd> AdView;
    std::vector<std::string> AdUnitID;
    int AdCount = 0;
    bool AdLoading = false;
    std::function<void()> RewardHandle;

    bool isRewarded() const { return rewardFlag_->load(); }
    void SetIsRewarded(bool v) { rewardFlag_->store(v); }

    void Update() override;

    void LoadAd();
    void ShowAd(std::function<void()> _Reward);
    bool IsAdAvailable();
    // The SDK's reward callback; runs on the SDK's thread.
    void RewardedCompleted(kits::Reward obj);
    // The load-result handler's public twin.
    void adLoadCallback(std::shared_ptr<kits::RewardedInterstitialAd> ad,
                        std::optional<kits::LoadAdError> error);

  private:
    void OnLoaded(std::shared_ptr<kits::RewardedInterstitialAd> ad, std::optional<kits::LoadAdError> error);

    std::shared_ptr<std::atomic<bool>> rewardFlag_ = std::make_shared<std::atomic<bool>>(false);
    adrotation::LoadSerial loads_;
    LifeToken life_;
};

} // namespace cv
