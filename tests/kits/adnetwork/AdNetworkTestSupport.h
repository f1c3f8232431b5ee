/*
 * Helpers that let one test body cover the full-screen ad kinds: LoadKind and ShowAny turn an
 * AdKind into the matching typed SDK call, LoadProbe stores the result behind the common base
 * type, and FrameClock moves time on until it arrives.
 */
#pragma once
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "kits/adnetwork/AdNetwork.h"

namespace kits::testing {

// Advances an SDK frame by frame at 60 fps, as the app does before each frame.
class FrameClock {
  public:
    template <class Sdk> void Run(Sdk& sdk, double seconds) {
        // Rounds up to whole frames: 0.07 s is 4.2 frames and runs 5. The 1e-6 keeps rounding
        // noise just above a whole number from adding a frame.
        const int frames = static_cast<int>(std::ceil(seconds * 60 - 1e-6));
        for (int i = 0; i < frames; ++i) {
            ++frame_;
            // Computed from the frame count, not summed up, so errors do not build up: frame 300
            // is exactly 5.0.
            sdk.Advance(frame_ / 60.0);
        }
    }
    double Now() const { return frame_ / 60.0; }

  private:
    long frame_ = 0;
};

// Captures one load result of any full-screen kind.
struct LoadProbe {
    int calls = 0;
    std::shared_ptr<FullScreenAd> ad;
    std::optional<LoadAdError> error;
    std::thread::id thread;

    template <class Ad> std::function<void(std::shared_ptr<Ad>, std::optional<LoadAdError>)> Callback() {
        // Captures this, so the probe must stay in place and outlive the pending load.
        return [this](std::shared_ptr<Ad> loaded, std::optional<LoadAdError> failed) {
            ++calls;
            ad = std::move(loaded);
            error = std::move(failed);
            thread = std::this_thread::get_id();
        };
    }
};

inline void LoadKind(AdNetwork& sdk, AdKind kind, const std::string& id, LoadProbe& probe,
                     const AdRequest& request = {}) {
    switch (kind) {
    case AdKind::Interstitial:
        sdk.LoadInterstitial(id, request, probe.Callback<InterstitialAd>());
        break;
    case AdKind::Rewarded:
        sdk.LoadRewarded(id, request, probe.Callback<RewardedAd>());
        break;
    case AdKind::RewardedInterstitial:
        sdk.LoadRewardedInterstitial(id, request, probe.Callback<RewardedInterstitialAd>());
        break;
    case AdKind::AppOpen:
        sdk.LoadAppOpen(id, request, ScreenOrientation::Landscape, probe.Callback<AppOpenAd>());
        break;
    case AdKind::Banner:
        // Banners have no full-screen load, so the probe is left untouched.
        break;
    }
}

// Shows a loaded ad of any kind; onReward is used by the rewarded kinds.
inline void ShowAny(const std::shared_ptr<FullScreenAd>& ad,
                    FullScreenAd::RewardCallback onReward = nullptr) {
    // The kind decides which downcast is valid. The ad must not be null, and kinds without a
    // reward ignore onReward.
    switch (ad->GetKind()) {
    case AdKind::Interstitial:
        std::static_pointer_cast<InterstitialAd>(ad)->Show();
        break;
    case AdKind::Rewarded:
        std::static_pointer_cast<RewardedAd>(ad)->Show(std::move(onReward));
        break;
    case AdKind::RewardedInterstitial:
        std::static_pointer_cast<RewardedInterstitialAd>(ad)->Show(std::move(onReward));
        break;
    case AdKind::AppOpen:
        std::static_pointer_cast<AppOpenAd>(ad)->Show();
        break;
    case AdKind::Banner:
        break;
    }
}

} // namespace kits::testing
