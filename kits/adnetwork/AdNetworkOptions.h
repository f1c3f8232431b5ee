#pragma once
#include <string>
#include <vector>

#include "kits/adnetwork/AdKind.h"
#include "kits/adnetwork/InitializationStatus.h"
#include "kits/adnetwork/Reward.h"

namespace kits {

class MainThreadQueue;

// A configured fill outcome for one ad-unit id of one kind, used when no outcome is queued for it.
struct FillRule {
    AdKind kind = AdKind::Interstitial;
    std::string adUnitId;
    bool ok = true;
};

// Seconds of real time from a load request to its result.
struct LoadLatencies {
    double interstitial = 0.5;
    double rewarded = 0.8;
    double rewardedInterstitial = 0.8;
    double appOpen = 0.4;
    double banner = 0.3;

    double For(AdKind kind) const {
        switch (kind) {
        case AdKind::Interstitial:
            return interstitial;
        case AdKind::Rewarded:
            return rewarded;
        case AdKind::RewardedInterstitial:
            return rewardedInterstitial;
        case AdKind::AppOpen:
            return appOpen;
        case AdKind::Banner:
            return banner;
        }
        return interstitial;
    }
};

struct AdNetworkOptions {
    // The start's adapter status map, in this order.
    std::vector<InitializationStatus::Entry> adapters = {
        {"kits.adnetwork.NetworkAdapter", AdapterStatus(AdapterStatus::State::Ready, "Ready.")},
        {"kits.adnetwork.MediationPartnerAdapter",
         AdapterStatus(AdapterStatus::State::NotReady, "Timed out.")},
    };
    double startLatency = 0.3;
    LoadLatencies loadLatency;
    // A rewarded ad earns its reward after this long on screen.
    double rewardCountdown = 5.0;
    bool defaultFill = true;
    std::vector<FillRule> fillRules;
    Reward reward;
    // When set, start completions, load results, banner events, full-screen events and the pause handler are
    // posted here instead of running on the SDK's thread. Reward callbacks always run on the SDK's thread.
    MainThreadQueue* mainThreadQueue = nullptr;
};

} // namespace kits
