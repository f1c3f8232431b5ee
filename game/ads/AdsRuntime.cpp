/*
 * Translates the game settings into options for the two SDKs, builds both around one shared queue
 * and hooks them into the engine's frame start. Get makes the runtime an engine service on first
 * use and throws without an engine, while Find creates nothing and returns null.
 */
#include "game/ads/AdsRuntime.h"

#include <stdexcept>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/ads/PluginsInitialization.h"
#include "game/ads/SdkValues.h"
#include "game/scenes/GameContent.h"

namespace cv {
namespace {

// Other leaves the switch and shares the final return, which also catches a value outside the
// enum.
kits::AdapterStatus AdapterFrom(content::AdapterState state) {
    switch (state) {
    case content::AdapterState::Ready:
        return kits::AdapterStatus(kits::AdapterStatus::State::Ready, "Ready.");
    case content::AdapterState::NotReady:
        return kits::AdapterStatus(kits::AdapterStatus::State::NotReady, "Not ready.");
    case content::AdapterState::Other:
        break;
    }
    return kits::AdapterStatus(kits::AdapterStatus::State::Other, "");
}

kits::AnalyticsOptions AnalyticsOptionsFrom(const GameContent& content) {
    kits::AnalyticsOptions o;
    // A data directory of "/data" gives "/data/analytics.jsonl"; with none, eventsFile keeps the
    // default of the options.
    if (!content.dataDir.empty()) o.eventsFile = content.dataDir + "/analytics.jsonl";
    o.checkDelay = content.settings.analytics.delay;
    return o;
}

} // namespace

// Copies the simulator settings field by field. Each fill override is expanded into one rule per
// ad kind, so two overridden ids give ten rules.
kits::AdNetworkOptions AdsRuntime::NetworkOptions(const content::SettingsContent& settings,
                                                  kits::MainThreadQueue* queue) {
    const auto& sim = settings.adSimulator;
    kits::AdNetworkOptions o;
    // Drops any adapters the options start with, so that the list holds exactly those named in the
    // settings.
    o.adapters.clear();
    for (const auto& a : sim.adapters)
        o.adapters.emplace_back(a.className, AdapterFrom(a.state));
    o.startLatency = sim.startLatency;
    o.loadLatency.interstitial = sim.loadLatency.interstitial;
    o.loadLatency.rewarded = sim.loadLatency.rewarded;
    o.loadLatency.rewardedInterstitial = sim.loadLatency.rewardedInterstitial;
    o.loadLatency.appOpen = sim.loadLatency.appOpen;
    o.loadLatency.banner = sim.loadLatency.banner;
    o.defaultFill = sim.fillByDefault;
    // The settings name ids without a kind; an id belongs to one unit, so a rule for every kind is the same.
    for (const auto& [id, fills] : sim.fillOverrides)
        for (kits::AdKind kind :
             {kits::AdKind::Interstitial, kits::AdKind::Rewarded, kits::AdKind::RewardedInterstitial,
              kits::AdKind::AppOpen, kits::AdKind::Banner})
            o.fillRules.push_back({kind, id, fills});
    o.mainThreadQueue = queue;
    return o;
}

AdsRuntime::AdsRuntime() : engine_(Engine::Current()) {
    if (!engine_) throw std::logic_error("the ad plug-in layer needs a running engine");
    const GameContent& content = GameContent::Get();
    network_ = std::make_unique<kits::AdNetwork>(NetworkOptions(content.settings, &queue_));
    analytics_ = std::make_unique<kits::Analytics>(queue_, AnalyticsOptionsFrom(content));
    kits::DependencyStatus status = kits::DependencyStatus::Available;
    // A result is forced only when the setting parses and differs from Available; in the other
    // cases SimResult is not called.
    if (ParseDependencyStatus(content.settings.analytics.dependencyStatus, status) &&
        status != kits::DependencyStatus::Available)
        analytics_->SimResult(status);
    // A full-screen ad covers the game as on a phone: the app is paused until the ad is closed.
    Engine* engine = engine_;
    // Captures the engine pointer rather than `this`, so the handler does not depend on the
    // runtime's own members.
    network_->SetAppPauseHandler([engine](bool paused) { engine->SetApplicationPaused(paused); });
    // The hook keeps `this`, so the runtime has to stay alive for as long as the engine runs
    // frames.
    engine_->AddFrameStartHook([this] { FrameStart(); });
}

AdsRuntime::~AdsRuntime() {
    // Stop both SDK threads before the queue they post into goes.
    network_.reset();
    analytics_.reset();
}

AdsRuntime& AdsRuntime::Get() {
    Engine* e = Engine::Current();
    if (!e) throw std::logic_error("the ad plug-in layer needs a running engine");
    return e->Service<AdsRuntime>();
}

AdsRuntime* AdsRuntime::Find() {
    Engine* e = Engine::Current();
    return e ? e->FindService<AdsRuntime>() : nullptr;
}

// An empty `done` is allowed; the ready report is made regardless.
void AdsRuntime::StartNetwork(std::function<void(const kits::InitializationStatus&)> done) {
    network_->Start([done = std::move(done)](const kits::InitializationStatus& status) {
        PluginsInitialization::onPluginsReady();
        if (done) done(status);
    });
}

kits::AdRequest AdsRuntime::NewRequest() const {
    kits::AdRequest request;
    // The answer is read when the request is built, so a later change of consent affects new
    // requests and not those already made.
    request.SetNonPersonalized(!userConsent_);
    return request;
}

void AdsRuntime::FrameStart() {
    const double now = engine_->Clock().unscaledTime;
    network_->Advance(now);
    analytics_->Advance(now);
    // Drained last, so that what the two Advance calls post runs in this frame and not in the
    // next. Both get the same time value and therefore agree on the current moment.
    queue_.Drain();
}

} // namespace cv
