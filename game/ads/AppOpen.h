#pragma once
// The app-open unit: keeps one loaded app-open ad, shows it when the ad service asks and, when the app comes
// back from the background, at most once per 30 seconds, unless the pause was one of the game's own
// full-screen ads (the service's AdShown).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "game/ads/AdRotation.h"
#include "game/ads/LifeToken.h"
#include "kits/adnetwork/AppOpenAd.h"

namespace cv {

class AppOpen : public Behaviour {
  public:
    std::shared_ptr<kits::AppOpenAd> AdView;
    std::vector<std::string> AdUnitID;
    int AdCount = 0;
    bool AdLoading = false;
    // UTC seconds since the epoch.
    static double Time1ForAds;

    static constexpr double kResumeGateSeconds = 30;
    static constexpr float kShowDelay = 0.1f;   // real seconds between the notice and the ad
    static constexpr float kReloadDelay = 0.5f; // game seconds from a show to the next load

    bool IsAdAvailable() const { return AdView != nullptr; }

    void Start() override;
    void OnApplicationPause(bool paused) override;

    void LoadAd();
    void ShowAd();
    void ShowBannerOnClose();
    Routine ShowDelayedAd();
    // What the registry's `ShowDelayedAd` does: starts that routine on this unit.
    void StartShowDelayedAd();
    void setTime1ForAds();
    bool isDealayCompleteForAds();

  private:
    void OnLoaded(std::shared_ptr<kits::AppOpenAd> ad, std::optional<kits::LoadAdError> error);

    adrotation::LoadSerial loads_;
    LifeToken life_;
};

} // namespace cv
