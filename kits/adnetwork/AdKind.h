/*
 * Converts ad kinds to fixed lower-case names and back. ParseAdKind compares against AdKindName,
 * so both directions share one set of spellings.
 */
#pragma once
#include <optional>
#include <string_view>

namespace kits {

enum class AdKind { Interstitial, Rewarded, RewardedInterstitial, AppOpen, Banner };

// The names the driver and the call records use.
constexpr std::string_view AdKindName(AdKind kind) {
    switch (kind) {
    case AdKind::Interstitial:
        return "interstitial";
    case AdKind::Rewarded:
        return "rewarded";
    case AdKind::RewardedInterstitial:
        return "rewardedinterstitial";
    case AdKind::AppOpen:
        return "appopen";
    case AdKind::Banner:
        return "banner";
    }
    return "unknown";
}

// The match is exact, case included, so "AppOpen" and "unknown" both give nullopt. A new kind must
// be added to this list as well as to the switch, or its name will not parse.
constexpr std::optional<AdKind> ParseAdKind(std::string_view name) {
    for (AdKind kind : {AdKind::Interstitial, AdKind::Rewarded, AdKind::RewardedInterstitial, AdKind::AppOpen,
                        AdKind::Banner})
        if (AdKindName(kind) == name) return kind;
    return std::nullopt;
}

constexpr bool IsRewardedKind(AdKind kind) {
    return kind == AdKind::Rewarded || kind == AdKind::RewardedInterstitial;
}

} // namespace kits
