#pragma once
// The ad plug-in layer: owns the ad network SDK and the analytics SDK for the engine's lifetime, configured
// from the settings. Before every frame it advances both SDKs to the engine's real clock and then runs, on
// the main thread, what they posted (load results, banner and full-screen events, start completions, the
// analytics continuation). A full-screen ad pauses the application while it covers the screen.
//
// Consent: after a refused (or not yet given) consent every ad request is marked non-personalised.
#include <functional>
#include <memory>

#include "kits/adnetwork/AdNetwork.h"
#include "kits/adnetwork/MainThreadQueue.h"
#include "kits/analytics/Analytics.h"

namespace cv {

class Engine;

namespace content {
struct SettingsContent;
}

class AdsRuntime {
  public:
    // Configured from the current engine's settings; registers the frame-start hook on that engine.
    AdsRuntime();
    ~AdsRuntime();
    AdsRuntime(const AdsRuntime&) = delete;
    AdsRuntime& operator=(const AdsRuntime&) = delete;

    // The current engine's runtime, made on first use.
    static AdsRuntime& Get();
    // Null when the current engine has not made one yet.
    static AdsRuntime* Find();

    kits::AdNetwork& Network() { return *network_; }
    kits::Analytics& AnalyticsSdk() { return *analytics_; }
    kits::MainThreadQueue& MainThread() { return queue_; }

    // Starts the ad network SDK. On completion, on the main thread, the plug-in layer reports itself ready
    // (`PluginsInitialization.onPluginsReady`) and then `done` runs.
    void StartNetwork(std::function<void(const kits::InitializationStatus&)> done);

    // The player's answer to the consent question, as handed to `initialize`.
    void SetUserConsent(bool agree) { userConsent_ = agree; }
    bool UserConsent() const { return userConsent_; }
    // The request every ad load uses: empty, but non-personalised unless the player consented.
    kits::AdRequest NewRequest() const;

    // What the frame-start hook does; public so that tests of a bare engine can pump the SDKs.
    void FrameStart();

    static kits::AdNetworkOptions NetworkOptions(const content::SettingsContent& settings,
                                                 kits::MainThreadQueue* queue);

  private:
    Engine* engine_;
    kits::MainThreadQueue queue_; // first member: outlives both SDKs, which post into it
    std::unique_ptr<kits::AdNetwork> network_;
    std::unique_ptr<kits::Analytics> analytics_;
    bool userConsent_ = false;
};

} // namespace cv
