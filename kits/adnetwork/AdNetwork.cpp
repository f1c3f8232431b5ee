/*
 * Passes SDK calls on to a shared AdNetworkCore and publishes the most recently created AdNetwork
 * through a global pointer. The typed load methods go through LoadAs, which hands the core a
 * factory for the concrete ad and wraps the typed callback in one that takes a FullScreenAd. Clock
 * and thread queries go to the core's worker. Destruction withdraws the global pointer first and
 * then shuts the core down.
 */
#include "kits/adnetwork/AdNetwork.h"

#include <atomic>
#include <utility>

#include "kits/adnetwork/AdNetworkCore.h"

namespace kits {

namespace {
// Does not own the object: a pointer read from here is usable only while that AdNetwork lives. It
// is null before the first one is constructed.
std::atomic<AdNetwork*> gInstance{nullptr};
} // namespace

AdNetwork::AdNetwork(AdNetworkOptions options) : core_(std::make_shared<AdNetworkCore>(std::move(options))) {
    // A second AdNetwork replaces the first as the published instance.
    gInstance = this;
}

AdNetwork::~AdNetwork() {
    AdNetwork* self = this;
    // Clears the pointer only if it still names this object, so destroying an older instance
    // leaves a newer one published. On a mismatch the call overwrites `self`, which is why a local
    // copy is passed.
    gInstance.compare_exchange_strong(self, nullptr);
    // Stop the thread while this object still owns the core, so no callback outlives the SDK.
    core_->Shutdown();
}

AdNetwork* AdNetwork::Instance() {
    return gInstance.load();
}

void AdNetwork::Start(std::function<void(const InitializationStatus&)> onComplete) {
    core_->Start(std::move(onComplete));
}

void AdNetwork::SetRequestConfiguration(const RequestConfiguration& config) {
    core_->SetRequestConfiguration(config);
}

RequestConfiguration AdNetwork::GetRequestConfiguration() const {
    return core_->GetRequestConfiguration();
}

void AdNetwork::PartnerSetConsent(bool consent) {
    core_->PartnerSetConsent(consent);
}

void AdNetwork::SetAppPauseHandler(std::function<void(bool paused)> handler) {
    core_->SetAppPauseHandler(std::move(handler));
}

// Ad and kind must agree, as nothing here checks them against each other; each public load method
// fixes the pair.
template <class Ad>
void AdNetwork::LoadAs(AdKind kind, const std::string& adUnitId, const AdRequest& request,
                       std::optional<ScreenOrientation> orientation,
                       std::function<void(std::shared_ptr<Ad>, std::optional<LoadAdError>)> done) {
    // The factory is handed to the core, so a strong pointer inside it would make the core keep
    // itself alive for as long as it held the factory.
    std::weak_ptr<AdNetworkCore> core = core_;
    AdNetworkCore::AdFactory make = [core, adUnitId, orientation]() -> std::shared_ptr<FullScreenAd> {
        // Only the app-open ad takes an orientation. Dereferencing it relies on LoadAppOpen
        // passing a value; the other loads pass nullopt and compile the other branch.
        if constexpr (std::is_same_v<Ad, AppOpenAd>)
            return std::shared_ptr<Ad>(new Ad(adUnitId, *orientation, core));
        else
            return std::shared_ptr<Ad>(new Ad(adUnitId, core));
    };
    core_->LoadFullScreen(
        kind, adUnitId, request, orientation, std::move(make),
        [done = std::move(done)](std::shared_ptr<FullScreenAd> ad, std::optional<LoadAdError> error) {
            // The static cast fits because the factory above creates nothing but Ad objects, and a
            // null ad stays null. An empty callback is skipped, so callers may pass none.
            if (done) done(std::static_pointer_cast<Ad>(std::move(ad)), std::move(error));
        });
}

void AdNetwork::LoadInterstitial(const std::string& adUnitId, const AdRequest& request,
                                 InterstitialAd::LoadCallback done) {
    LoadAs<InterstitialAd>(AdKind::Interstitial, adUnitId, request, std::nullopt, std::move(done));
}

void AdNetwork::LoadRewarded(const std::string& adUnitId, const AdRequest& request,
                             RewardedAd::LoadCallback done) {
    LoadAs<RewardedAd>(AdKind::Rewarded, adUnitId, request, std::nullopt, std::move(done));
}

void AdNetwork::LoadRewardedInterstitial(const std::string& adUnitId, const AdRequest& request,
                                         RewardedInterstitialAd::LoadCallback done) {
    LoadAs<RewardedInterstitialAd>(AdKind::RewardedInterstitial, adUnitId, request, std::nullopt,
                                   std::move(done));
}

void AdNetwork::LoadAppOpen(const std::string& adUnitId, const AdRequest& request,
                            ScreenOrientation orientation, AppOpenAd::LoadCallback done) {
    LoadAs<AppOpenAd>(AdKind::AppOpen, adUnitId, request, orientation, std::move(done));
}

std::shared_ptr<BannerView> AdNetwork::CreateBannerView(const std::string& adUnitId, AdSize size,
                                                        AdPosition position) {
    return core_->CreateBanner(adUnitId, size, position);
}

void AdNetwork::Advance(double realNow) {
    core_->Worker().Advance(realNow);
}

double AdNetwork::Now() const {
    return core_->Worker().Now();
}

std::thread::id AdNetwork::WorkerThreadId() const {
    return core_->Worker().ThreadId();
}

void AdNetwork::SimFill(AdKind kind, const std::string& adUnitId, bool ok) {
    core_->SimFill(kind, adUnitId, ok);
}

void AdNetwork::SimDefault(bool ok) {
    core_->SimDefault(ok);
}

std::optional<std::string> AdNetwork::SimInit() {
    return core_->SimInit();
}

std::optional<std::string> AdNetwork::SimReward() {
    return core_->SimReward();
}

std::optional<std::string> AdNetwork::SimClose() {
    return core_->SimClose();
}

AdSimState AdNetwork::SimState() const {
    return core_->SimState();
}

std::vector<nlohmann::json> AdNetwork::TakeCalls() {
    return core_->TakeCalls();
}

} // namespace kits
