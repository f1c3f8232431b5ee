#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "kits/adnetwork/AdNetworkOptions.h"
#include "kits/adnetwork/AdRequest.h"
#include "kits/adnetwork/AdSimState.h"
#include "kits/adnetwork/FullScreenAd.h"
#include "kits/adnetwork/InitializationStatus.h"
#include "kits/adnetwork/LoadAdError.h"
#include "kits/adnetwork/RequestConfiguration.h"
#include "kits/adnetwork/ScreenOrientation.h"
#include "kits/adnetwork/SdkWorker.h"

namespace kits {

class BannerView;

// The shared state behind AdNetwork: fill rules, call records, what is on screen, live banners, and the
// worker that delivers results. Ads and banner views hold it weakly so they stay harmless after the SDK is
// gone. Worker tasks never run while mutex_ is held, so callbacks may call back into the SDK.
class AdNetworkCore : public std::enable_shared_from_this<AdNetworkCore> {
  public:
    using StartCallback = std::function<void(const InitializationStatus&)>;
    using AdFactory = std::function<std::shared_ptr<FullScreenAd>()>;
    using FullScreenLoadDone = std::function<void(std::shared_ptr<FullScreenAd>, std::optional<LoadAdError>)>;

    explicit AdNetworkCore(AdNetworkOptions options);
    ~AdNetworkCore();
    AdNetworkCore(const AdNetworkCore&) = delete;
    AdNetworkCore& operator=(const AdNetworkCore&) = delete;

    // Stops the worker; pending results are dropped.
    void Shutdown();
    SdkWorker& Worker() { return worker_; }

    void Start(StartCallback onComplete);
    void SetRequestConfiguration(const RequestConfiguration& config);
    RequestConfiguration GetRequestConfiguration() const;
    void PartnerSetConsent(bool consent);
    void SetAppPauseHandler(std::function<void(bool paused)> handler);

    void LoadFullScreen(AdKind kind, const std::string& adUnitId, const AdRequest& request,
                        std::optional<ScreenOrientation> orientation, AdFactory make,
                        FullScreenLoadDone done);
    void Show(std::shared_ptr<FullScreenAd> ad, FullScreenAd::RewardCallback onReward);

    std::shared_ptr<BannerView> CreateBanner(const std::string& adUnitId, AdSize size, AdPosition position);
    void LoadBanner(std::uint64_t banner, const AdRequest& request);
    void DestroyBanner(std::uint64_t banner);

    void SimFill(AdKind kind, const std::string& adUnitId, bool ok);
    void SimDefault(bool ok);
    std::optional<std::string> SimInit();
    std::optional<std::string> SimReward();
    std::optional<std::string> SimClose();
    AdSimState SimState() const;

    std::vector<nlohmann::json> TakeCalls();

  private:
    struct Presentation {
        std::uint64_t serial = 0;
        std::shared_ptr<FullScreenAd> ad; // kept alive while on screen so its closed event can be raised
        bool rewarded = false;
        double rewardDue = 0;
        bool rewardEarned = false;
        FullScreenAd::RewardCallback onReward;
    };
    struct BannerEntry {
        std::uint64_t serial = 0;
        std::weak_ptr<BannerView> view;
        LiveBanner info;
        std::uint64_t loadSerial = 0; // a newer load makes an older one's result stale
    };

    void RecordLocked(nlohmann::json call);
    bool TakeFillLocked(AdKind kind, const std::string& adUnitId);
    BannerEntry* FindBannerLocked(std::uint64_t serial);
    // On the worker: runs work there, or posts it to the app's main-thread queue when one was given.
    void Deliver(std::function<void()> work);
    void CompleteStart(std::uint64_t serial);
    void EarnReward(std::uint64_t presentation);
    void FailShow(std::shared_ptr<FullScreenAd> ad, AdError error);

    const AdNetworkOptions options_;
    mutable std::mutex mutex_;
    std::vector<nlohmann::json> calls_;
    std::map<std::pair<AdKind, std::string>, bool> configuredFill_;
    std::map<std::pair<AdKind, std::string>, std::deque<bool>> queuedFill_;
    bool defaultFill_;
    RequestConfiguration requestConfiguration_;
    std::function<void(bool)> pauseHandler_;
    bool startCalled_ = false;
    bool initialized_ = false;
    std::uint64_t nextSerial_ = 0;
    std::map<std::uint64_t, StartCallback> pendingStarts_;
    std::vector<std::weak_ptr<FullScreenAd>> loaded_;
    std::optional<Presentation> onScreen_;
    std::vector<BannerEntry> banners_;
    SdkWorker worker_; // last member: its thread stops before the state it touches is destroyed
};

} // namespace kits
