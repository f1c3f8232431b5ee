#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "kits/adnetwork/AdKind.h"
#include "kits/adnetwork/AdNetworkOptions.h"
#include "kits/adnetwork/AdPosition.h"
#include "kits/adnetwork/AdRequest.h"
#include "kits/adnetwork/AdSimState.h"
#include "kits/adnetwork/AdSize.h"
#include "kits/adnetwork/AppOpenAd.h"
#include "kits/adnetwork/BannerView.h"
#include "kits/adnetwork/InitializationStatus.h"
#include "kits/adnetwork/InterstitialAd.h"
#include "kits/adnetwork/RequestConfiguration.h"
#include "kits/adnetwork/RewardedAd.h"
#include "kits/adnetwork/RewardedInterstitialAd.h"
#include "kits/adnetwork/ScreenOrientation.h"

namespace kits {

class AdNetworkCore;

// The ad network SDK stand-in: one per process, created and owned by the app. Nothing here reads the wall
// clock: the app calls Advance with its real time once before each frame, and every result (start, loads,
// banner events, rewards, closes) arrives on the SDK's own thread during such a call, never inside the call
// that asked for it. With AdNetworkOptions::mainThreadQueue set, all but rewards are posted to that queue.
// Every call is recorded for TakeCalls. All members are safe to call from any thread, except that Advance
// and the Sim controls must not be called from inside an SDK callback that runs on the SDK's thread.
class AdNetwork {
  public:
    explicit AdNetwork(AdNetworkOptions options = {});
    ~AdNetwork();
    AdNetwork(const AdNetwork&) = delete;
    AdNetwork& operator=(const AdNetwork&) = delete;

    // The live SDK, or null before the app has made one.
    static AdNetwork* Instance();

    // Completes options.startLatency seconds later with the adapters' statuses. Starting again is allowed and
    // completes again.
    void Start(std::function<void(const InitializationStatus&)> onComplete);
    void SetRequestConfiguration(const RequestConfiguration& config);
    RequestConfiguration GetRequestConfiguration() const;
    // The mediation partner adapter's user-consent flag.
    void PartnerSetConsent(bool consent);
    // Called with true when a full-screen ad covers the app and false when it is closed, as a phone pauses
    // and resumes the app around one.
    void SetAppPauseHandler(std::function<void(bool paused)> handler);

    void LoadInterstitial(const std::string& adUnitId, const AdRequest& request,
                          InterstitialAd::LoadCallback done);
    void LoadRewarded(const std::string& adUnitId, const AdRequest& request, RewardedAd::LoadCallback done);
    void LoadRewardedInterstitial(const std::string& adUnitId, const AdRequest& request,
                                  RewardedInterstitialAd::LoadCallback done);
    void LoadAppOpen(const std::string& adUnitId, const AdRequest& request, ScreenOrientation orientation,
                     AppOpenAd::LoadCallback done);

    std::shared_ptr<BannerView> CreateBannerView(const std::string& adUnitId, AdSize size,
                                                 AdPosition position);

    // The app's real time in seconds; see the class comment. Returns after the due results are delivered.
    void Advance(double realNow);
    double Now() const;
    std::thread::id WorkerThreadId() const;

    // Driver controls. Outcome of the next load of (kind, id): queued outcomes first, then options.fillRules,
    // then the default.
    void SimFill(AdKind kind, const std::string& adUnitId, bool ok);
    void SimDefault(bool ok);
    // The ones below act at once and return an error text when there is nothing to act on.
    std::optional<std::string> SimInit();   // completes every pending start now
    std::optional<std::string> SimReward(); // the rewarded ad on screen earns its reward (SDK thread)
    std::optional<std::string> SimClose();  // the player closes the full-screen ad on screen
    AdSimState SimState() const;

    // The calls made since the last take, oldest first, as {"call": ..., ...} records.
    std::vector<nlohmann::json> TakeCalls();

  private:
    template <class Ad>
    void LoadAs(AdKind kind, const std::string& adUnitId, const AdRequest& request,
                std::optional<ScreenOrientation> orientation,
                std::function<void(std::shared_ptr<Ad>, std::optional<LoadAdError>)> done);

    std::shared_ptr<AdNetworkCore> core_;
};

} // namespace kits
