/*
 * Turns the game's ad requests into calls on the ad units its fields point to. initialize records
 * the consent and starts the network; the completion runs LoadSequence, which sets InitSucceded at
 * its end. ShowBanner and the two reward handlers do not check that flag themselves. IsBannerShown
 * follows the top banner alone: showing the rectangle clears it and hiding the rectangle sets it
 * again.
 */
#include "game/ads/AdsManagerWrapper.h"

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Helpers.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/ui/Text.h"
#include "game/ads/AdsRuntime.h"
#include "game/ads/AppOpen.h"
#include "game/ads/BannerAd.h"
#include "game/ads/Interstitial.h"
#include "game/ads/Rewarded.h"
#include "game/ads/RewardedInterstitial.h"
#include "game/rewards/RewardedInterPanel.h"
#include "game/rewards/UnlockCharacterPanel.h"
#include "kits/adnetwork/RequestConfiguration.h"

namespace cv {

AdsManagerWrapper* AdsManagerWrapper::Instance = nullptr;

AdsManagerWrapper::AdsManagerWrapper() : adaptiveSize(FullWidthAdaptiveSize()) {}

void AdsManagerWrapper::Awake() {
    if (Application* app = Application::Current()) app->SetTargetFrameRate(app->DisplayRefreshRate());
    // A second copy of the service removes its whole game object and returns before it can replace
    // Instance, so the first one stays in charge.
    if (Instance && Instance != this) {
        Destroy(gameObject());
        return;
    }
    Instance = this;
    DontDestroyOnLoad(gameObject());
    // The SDKs and their clock exist from the service's set-up on.
    AdsRuntime::Get();
}

void AdsManagerWrapper::OnDestroy() {
    // A duplicate that Awake destroyed must not clear the pointer to the live service.
    if (Instance == this) Instance = nullptr;
}

void AdsManagerWrapper::initialize(bool agree) {
    Log("Init Called");
    AdsRuntime& runtime = AdsRuntime::Get();
    // The answer reaches the partner and the requests, so a refusal is never reported as consent.
    runtime.SetUserConsent(agree);
    // The guard ties the callback to this object's life, since the network may finish starting
    // after the service is gone.
    runtime.StartNetwork(
        life_.Guard([this](const kits::InitializationStatus& status) { OnInitComplete(status); }));
    if (!testDeviceIds.empty()) {
        kits::RequestConfiguration config;
        config.SetTestDeviceIds(testDeviceIds);
        runtime.Network().SetRequestConfiguration(config);
    }
}

// The adapter states are only logged: one that is not ready does not hold back the loads, and the
// state Other writes no line.
void AdsManagerWrapper::OnInitComplete(const kits::InitializationStatus& status) {
    for (const auto& [className, adapter] : status.GetAdapterStatusMap()) {
        if (adapter.GetState() == kits::AdapterStatus::State::NotReady)
            cv::Log::Info("Adapter: " + className + " not ready.");
        else if (adapter.GetState() == kits::AdapterStatus::State::Ready)
            cv::Log::Info("Adapter: " + className + " is initialized.");
    }
    StartRoutine(this, LoadSequence());
}

// Starts the same load sequence as the network's completion does, without an adapter report.
void AdsManagerWrapper::OnInitSuccessHandler() {
    StartRoutine(this, LoadSequence());
}

Routine AdsManagerWrapper::LoadSequence() {
    Log("Init Success");
    AdsRuntime& runtime = AdsRuntime::Get();
    runtime.Network().PartnerSetConsent(runtime.UserConsent());
    if (_inter) _inter->LoadAd();
    co_await WaitForSeconds(kLoadStagger);
    if (_rewarded) _rewarded->LoadAd();
    co_await WaitForSeconds(kLoadStagger);
    if (_rewardInter) _rewardInter->LoadAd();
    co_await WaitForSeconds(kLoadStagger);
    // Skipped when the unit is already loading, so the sequence does not put a second request on
    // top of the first.
    if (_appOpen && !_appOpen->AdLoading) _appOpen->LoadAd();
    // Means that the loads have been asked for, not that an ad has arrived; availability has to be
    // checked separately.
    InitSucceded = true;
}

// Does not check for a loaded ad first: the unit's ShowAd is called either way and deals with
// having none.
void AdsManagerWrapper::ShowInterstitial() {
    if (InitSucceded && _inter) _inter->ShowAd();
}

bool AdsManagerWrapper::IsInterstitialAvailable() {
    return InitSucceded && _inter && _inter->IsAdAvailable();
}

// Unlike ShowInterstitial this asks the unit only when an ad is available; otherwise the reward
// callback is dropped without being called.
void AdsManagerWrapper::ShowRewardedVideo(std::function<void()> _Reward) {
    if (IsRewardedVideoAvailable()) _rewarded->ShowAd(std::move(_Reward));
}

bool AdsManagerWrapper::IsRewardedVideoAvailable() {
    return InitSucceded && _rewarded && _rewarded->IsAdAvailable();
}

void AdsManagerWrapper::ShowRewardedInterStitial(std::function<void()> _Reward) {
    if (InitSucceded && _rewardInter) _rewardInter->ShowAd(std::move(_Reward));
}

// More than a query: with no ad held and no load under way it starts one, so asking again later
// can succeed. The call that starts the load still returns false.
bool AdsManagerWrapper::isRewardedInterStitialAvailable() {
    if (!InitSucceded || !_rewardInter) return false;
    if (_rewardInter->AdView) return true;
    if (!_rewardInter->AdLoading) _rewardInter->LoadAd();
    return false;
}

// With a rewarded interstitial held it opens the reward panel; otherwise it starts a load for a
// later call and falls back to an ordinary interstitial. If an ad is held but RewardPanel is not
// set, nothing is shown, not even the fallback.
void AdsManagerWrapper::ShowRewardedInterStitialHandler() {
    if (!_rewardInter) return;
    if (_rewardInter->AdView) {
        if (RewardPanel) RewardPanel->gameObject()->SetActive(true);
        return;
    }
    if (!_rewardInter->AdLoading) _rewardInter->LoadAd();
    ShowInterstitial();
}

// Makes the same choice for the unlock panel but has no interstitial fallback: without a held ad
// it only makes sure a load is running, and the callback is dropped.
void AdsManagerWrapper::ShowRewardedHandler(std::function<void()> Reward) {
    if (!_rewardInter) return;
    if (_rewardInter->AdView) {
        if (UnlockPanel) {
            // Stored before the panel is activated, so the callback is in place for anything that
            // runs on activation.
            UnlockPanel->Reward = std::move(Reward);
            UnlockPanel->gameObject()->SetActive(true);
        }
        return;
    }
    if (!_rewardInter->AdLoading) _rewardInter->LoadAd();
}

int AdsManagerWrapper::getCurrentSceneIndex() {
    return SceneManager::ActiveSceneIndex();
}

// IsBannerShown records the request, not a banner on screen: it is set even when no banner unit
// exists. Further requests then return at once, whatever position they name, until HideBanner
// clears the flag.
void AdsManagerWrapper::ShowBanner(kits::AdPosition adPosition, AdSizeValue) {
    if (IsBannerShown) return;
    IsBannerShown = true;
    // Every top banner is the full-width adaptive one, whatever size the caller names.
    if (_banner) _banner->ShowAd(adPosition, adaptiveSize);
}

// Sets both flags even when the unit has no view yet. It destroys the view but does not reset
// AdView itself, so a non-null AdView is no proof that a banner is visible.
void AdsManagerWrapper::HideInline(BannerAd* unit) {
    if (!unit) return;
    unit->AdHideCalled = true;
    unit->AdLoading = false;
    if (unit->AdView) unit->AdView->Destroy();
}

void AdsManagerWrapper::HideBanner() {
    // Before start-up is done IsBannerShown stays as it is, so a top banner requested earlier
    // still counts as shown.
    if (!InitSucceded) return;
    IsBannerShown = false;
    HideInline(_banner);
}

void AdsManagerWrapper::ShowRectBanner(kits::AdPosition adPosition, AdSizeValue _adsize) {
    if (!InitSucceded) return;
    if (_rectBanner) _rectBanner->ShowAd(adPosition, _adsize);
    // Clears IsBannerShown as well, which is what lets HideRectBanner bring the top banner back
    // through ShowBanner.
    HideBanner();
}

void AdsManagerWrapper::HideRectBanner() {
    if (!InitSucceded) return;
    HideInline(_rectBanner);
    // Asks for the top banner whether or not one was showing before the rectangle; if
    // IsBannerShown is still set, the call changes nothing.
    ShowBanner(kits::AdPosition::Top, adaptiveSize);
}

void AdsManagerWrapper::ShowAppOpen() {
    if (!InitSucceded) return;
    if (_appOpen) _appOpen->ShowAd();
    // Set on every call that passes the gate, even when there is no app-open unit; no method of
    // this class clears it.
    AdShown = true;
}

// Writes at error level whatever the message is about. The on-screen text, when there is one,
// holds just the latest message, without the tag.
void AdsManagerWrapper::Log(const std::string& text) {
    cv::Log::Error("Tavrin" + text);
    if (_log) _log->text = text;
}

void AdsManagerWrapper::LogThrough(const std::string& text) {
    if (Instance)
        Instance->Log(text);
    else
        cv::Log::Error("Tavrin" + text);
}

void AdsManagerWrapper::HidePanel(GameObject* Panel) {
    if (Panel) Panel->SetActive(false);
}

CV_REGISTER_CLASS(AdsManagerWrapper) {
    // Set up before anything else in the start-up scene asks for ads.
    r.Priority(-100);
    r.Static("Instance", &AdsManagerWrapper::Instance);
    r.Field("_inter", &AdsManagerWrapper::_inter).Field("_rewarded", &AdsManagerWrapper::_rewarded);
    r.Field("_banner", &AdsManagerWrapper::_banner).Field("_rectBanner", &AdsManagerWrapper::_rectBanner);
    r.Field("_appOpen", &AdsManagerWrapper::_appOpen).Field("_rewardInter", &AdsManagerWrapper::_rewardInter);
    r.Field("RewardPanel", &AdsManagerWrapper::RewardPanel)
        .Field("UnlockPanel", &AdsManagerWrapper::UnlockPanel);
    r.Field("InitSucceded", &AdsManagerWrapper::InitSucceded).Field("AdShown", &AdsManagerWrapper::AdShown);
    r.Field("testDeviceIds", &AdsManagerWrapper::testDeviceIds);
    r.Field("adaptiveSize", &AdsManagerWrapper::adaptiveSize);
    r.Field("_log", &AdsManagerWrapper::_log).Field("IsBannerShown", &AdsManagerWrapper::IsBannerShown);
    r.Field("NoRewardedNotifierPanel", &AdsManagerWrapper::NoRewardedNotifierPanel);
    r.Field("AdsNotifierPanel", &AdsManagerWrapper::AdsNotifierPanel);
    r.Op("initialize", &AdsManagerWrapper::initialize);
    r.Op("OnInitSuccessHandler", &AdsManagerWrapper::OnInitSuccessHandler);
    r.Op("ShowInterstitial", &AdsManagerWrapper::ShowInterstitial);
    r.Op("ShowCpinterstitial", &AdsManagerWrapper::ShowCpinterstitial);
    r.Op("IsInterstitialAvailable", &AdsManagerWrapper::IsInterstitialAvailable);
    r.Op("ShowRewardedVideo", &AdsManagerWrapper::ShowRewardedVideo);
    r.Op("IsRewardedVideoAvailable", &AdsManagerWrapper::IsRewardedVideoAvailable);
    r.Op("ShowRewardedInterStitial", &AdsManagerWrapper::ShowRewardedInterStitial);
    r.Op("isRewardedInterStitialAvailable", &AdsManagerWrapper::isRewardedInterStitialAvailable);
    r.Op("ShowRewardedInterStitialHandler", &AdsManagerWrapper::ShowRewardedInterStitialHandler);
    r.Op("ShowRewardedHandler", &AdsManagerWrapper::ShowRewardedHandler);
    r.Op("getCurrentSceneIndex", &AdsManagerWrapper::getCurrentSceneIndex);
    r.Op("ShowBanner", &AdsManagerWrapper::ShowBanner);
    r.Op("HideBanner", &AdsManagerWrapper::HideBanner);
    r.Op("ShowRectBanner", &AdsManagerWrapper::ShowRectBanner);
    r.Op("HideRectBanner", &AdsManagerWrapper::HideRectBanner);
    r.Op("ShowAppOpen", &AdsManagerWrapper::ShowAppOpen);
    r.Op("Log", &AdsManagerWrapper::Log);
    r.Op("HidePanel", &AdsManagerWrapper::HidePanel);
    // Instance is a static pointer and outlives the objects, so the registry is given a way to
    // clear it that does not depend on OnDestroy.
    r.ResetStatics([] { AdsManagerWrapper::Instance = nullptr; });
}

} // namespace cv
