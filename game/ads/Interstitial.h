#pragma once
// The interstitial unit: keeps at most one loaded interstitial, trying its ad-unit ids in turn, shows it when
// the ad service asks and loads the next one at once.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "game/ads/AdRotation.h"
#include "game/ads/LifeToken.h"
#include "kits/adnetwork/InterstitialAd.h"

namespace cv {

class Interstitial : public Behaviour {
  public:
    std::shared_ptr<kits::InterstitialAd> AdView;
    std::vector<std::string> AdUnitID;
    int AdCount = 0;
    bool AdLoading = false;

    bool IsAdAvailable() const { return AdView != nullptr; }

    void LoadAd();
    void ShowAd();

  private:
    void OnLoaded(std::shared_ptr<kits::InterstitialAd> ad, std::optional<kits::LoadAdError> error);

    adrotation::LoadSerial loads_;
    LifeToken life_;
};

} // namespace cv
