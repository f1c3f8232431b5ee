#pragma once
// Settings read from content/settings.json, optionally overridden by a user settings file:
// ad-unit ids, test devices, outside addresses, and the behaviour of the ad and analytics simulators.
#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cv::content {

// One ordered id list per ad unit of the ad service, named after the units.
struct AdUnitIds {
    std::vector<std::string> _inter;
    std::vector<std::string> _rewarded;
    std::vector<std::string> _banner;
    std::vector<std::string> _rectBanner;
    std::vector<std::string> _appOpen;
    std::vector<std::string> _rewardInter;

    static constexpr std::array<std::string_view, 6> kUnitNames = {
        "_inter", "_rewarded", "_banner", "_rectBanner", "_appOpen", "_rewardInter"};
    // Null for a name that is not one of kUnitNames.
    const std::vector<std::string>* ForUnit(std::string_view unit) const;
    std::vector<std::string>* ForUnit(std::string_view unit);
};

struct StoreLinks {
    std::string storePage;          // this game's own page (rate us)
    std::string developerPage;      // the maker's page (more apps)
    std::string storePackagePrefix; // + a package name = that game's page
    std::string privacyPolicy;
    // The store's web pages, where a desktop or a browser opens market:// addresses: + a package name for
    // details?id=, + a developer's name for search?q=pub:.
    std::string storeWebAppPrefix;
    std::string storeWebDeveloperPrefix;
};

enum class AdapterState { Ready, NotReady, Other };

struct AdapterStatus {
    std::string className;
    AdapterState state = AdapterState::Other;
};

struct AdLoadLatency {
    float interstitial = 0;
    float rewarded = 0;
    float rewardedInterstitial = 0;
    float appOpen = 0;
    float banner = 0;
};

struct AdSimulatorSettings {
    float startLatency = 0;                    // seconds from initialize to the start completion
    AdLoadLatency loadLatency;                 // seconds from a load request to its result, per kind
    bool fillByDefault = true;                 // whether a load succeeds when its id has no override
    std::map<std::string, bool> fillOverrides; // ad-unit id -> fills
    std::vector<AdapterStatus> adapters;       // reported in this order at start completion

    bool Fills(const std::string& adUnitId) const;
};

struct AnalyticsSimulatorSettings {
    std::string dependencyStatus; // one of SettingsContent::DependencyStatusNames()
    float delay = 0;              // seconds until the dependency check completes
};

struct SettingsContent {
    AdUnitIds adUnits;
    std::vector<std::string> testDeviceIds;
    StoreLinks links;
    AdSimulatorSettings adSimulator;
    AnalyticsSimulatorSettings analytics;

    // Whether a user file that does not exist is an error (one the player named) or means the defaults
    // (the data directory's own, which most players never write).
    enum class UserFile { Optional, Required };

    // `userOverridePath` may be empty, or name a missing file when it is optional: the defaults then stand
    // alone. The user file overrides any subset of keys (objects merge, arrays and values replace).
    // Throws ContentError naming the file that holds the fault.
    static SettingsContent Load(const std::string& defaultsPath, const std::string& userOverridePath = "",
                                UserFile user = UserFile::Optional);
    static SettingsContent Parse(std::string_view defaultsText, const std::string& defaultsName,
                                 std::optional<std::string_view> userText = std::nullopt,
                                 const std::string& userName = "");

    std::string StorePageFor(const std::string& packageName) const {
        return links.storePackagePrefix + packageName;
    }

    static const std::vector<std::string>& DependencyStatusNames();
    // Only http, https and market addresses may be opened.
    static bool IsAllowedAddress(std::string_view address);
};

} // namespace cv::content
