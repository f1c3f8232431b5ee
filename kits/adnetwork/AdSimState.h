#pragma once
#include <optional>
#include <string>
#include <vector>

#include "kits/adnetwork/AdKind.h"
#include "kits/adnetwork/AdPosition.h"
#include "kits/adnetwork/AdSize.h"

namespace kits {

// The full-screen ad covering the screen.
struct OnScreenAd {
    AdKind kind = AdKind::Interstitial;
    std::string adUnitId;
    bool rewarded = false;
    double countdownLeft = 0; // seconds until the reward is earned; 0 once earned and for other kinds
    bool rewardEarned = false;
};

// A loaded full-screen ad that has not been shown and that the app still holds.
struct LoadedAd {
    AdKind kind = AdKind::Interstitial;
    std::string adUnitId;
};

enum class BannerState { Created, Loading, Loaded, Failed };

constexpr std::string_view BannerStateName(BannerState state) {
    switch (state) {
    case BannerState::Created:
        return "created";
    case BannerState::Loading:
        return "loading";
    case BannerState::Loaded:
        return "loaded";
    case BannerState::Failed:
        return "failed";
    }
    return "unknown";
}

// A banner view that has not been destroyed, in creation order. Only loaded ones show an ad.
struct LiveBanner {
    std::string adUnitId;
    AdPosition position = AdPosition::Top;
    AdSize size = AdSize::SmartBanner();
    BannerState state = BannerState::Created;
};

// Everything a window needs to draw the SDK's part of the screen, and what the driver reports.
struct AdSimState {
    bool startCalled = false;
    bool initialized = false;
    std::optional<OnScreenAd> onScreen;
    std::vector<LoadedAd> loaded;
    std::vector<LiveBanner> banners;
};

} // namespace kits
