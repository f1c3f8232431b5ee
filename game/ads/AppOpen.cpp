/*
 * Loads an app-open ad, holds it in AdView and shows it on request or when the app resumes. A
 * resume passes two gates in OnApplicationPause: the service's AdShown flag, then the time since
 * Time1ForAds. ShowAd hides the banner and raises the notice panel before a short delayed show,
 * and the ad's closed or failed event undoes both through ShowBannerOnClose.
 */
#include "game/ads/AppOpen.h"

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Helpers.h"
#include "engine/core/Registry.h"
#include "game/ads/AdsManagerWrapper.h"
#include "game/ads/AdsRuntime.h"

namespace cv {

double AppOpen::Time1ForAds = 0;

namespace {
double UtcNow() {
    Application* app = Application::Current();
    // With no current application the clock reads 0, so callers need no null test of their own.
    return app ? app->UtcNow() : 0;
}
} // namespace

// The gate counts from start-up, so a resume in the first 30 seconds shows no ad.
void AppOpen::Start() {
    setTime1ForAds();
}

void AppOpen::OnApplicationPause(bool paused) {
    if (paused) return;
    AdsManagerWrapper* service = AdsManagerWrapper::Instance;
    // The pause was one of the game's own full-screen ads.
    if (service && service->AdShown) {
        // The flag is used up by this one resume; the next one goes on to the time gate.
        service->AdShown = false;
        return;
    }
    // A passed gate restarts the 30 seconds even when ShowAd then finds no ad to show.
    if (isDealayCompleteForAds()) ShowAd();
}

void AppOpen::LoadAd() {
    if (!adrotation::BeginFullScreen(*this)) return;
    AdsRuntime& runtime = AdsRuntime::Get();
    kits::AdRequest request = runtime.NewRequest();
    runtime.Network().LoadAppOpen(adrotation::CurrentId(*this), request, kits::ScreenOrientation::Landscape,
                                  loads_.Next<kits::AppOpenAd>(life_, [this](auto ad, auto error) {
                                      OnLoaded(std::move(ad), std::move(error));
                                  }));
}

void AppOpen::OnLoaded(std::shared_ptr<kits::AppOpenAd> ad, std::optional<kits::LoadAdError>) {
    if (ad) {
        AdView = std::move(ad);
        // Both handlers are attached as soon as the ad arrives, before ShowAd can reach it through
        // AdView.
        AdView->FullScreenContentClosed().Attach(life_.Guard([this] { ShowBannerOnClose(); }));
        // A show the SDK refuses never closes; without this the notice would cover the game for good.
        AdView->FullScreenContentFailed().Attach(
            life_.Guard([this](const kits::AdError&) { ShowBannerOnClose(); }));
        return;
    }
    adrotation::TryNextId(*this);
}

void AppOpen::ShowAd() {
    if (AdView) {
        AdLoading = false;
        if (AdsManagerWrapper* service = AdsManagerWrapper::Instance) {
            service->HideBanner();
            if (service->AdsNotifierPanel) service->AdsNotifierPanel->SetActive(true);
        }
        StartShowDelayedAd();
    }
    // Reached with or without an ad; the callback defers the next LoadAd by kReloadDelay instead
    // of loading at once.
    adrotation::RestartAfterShow(*this, [this] { Invoke("LoadAd", kReloadDelay); });
}

Routine AppOpen::ShowDelayedAd() {
    // The ad to show is the one held now; a reload may clear AdView during the wait.
    std::shared_ptr<kits::AppOpenAd> ad = AdView;
    co_await WaitForSecondsRealtime(kShowDelay);
    if (ad) ad->Show();
}

void AppOpen::StartShowDelayedAd() {
    StartRoutine(this, ShowDelayedAd());
}

// Runs for a closed ad and for a refused one alike, so the notice goes away and the banner returns
// in both cases.
void AppOpen::ShowBannerOnClose() {
    AdsManagerWrapper* service = AdsManagerWrapper::Instance;
    if (!service) return;
    if (service->AdsNotifierPanel) service->AdsNotifierPanel->SetActive(false);
    service->ShowBanner(kits::AdPosition::Top, service->adaptiveSize);
}

void AppOpen::setTime1ForAds() {
    Time1ForAds = UtcNow();
}

bool AppOpen::isDealayCompleteForAds() {
    const double now = UtcNow();
    // The comparison is strict: with Time1ForAds at 1000, a call at 1030 returns false, while one
    // at 1031 returns true and makes 1031 the new starting point.
    if (now - Time1ForAds > kResumeGateSeconds) {
        Time1ForAds = now;
        return true;
    }
    return false;
}

CV_REGISTER_CLASS(AppOpen) {
    adrotation::RegisterFullScreenFields(r);
    r.Static("Time1ForAds", &AppOpen::Time1ForAds);
    r.Getter("IsAdAvailable", [](AppOpen& u) { return u.IsAdAvailable(); });
    r.Op("LoadAd", &AppOpen::LoadAd).Op("ShowAd", &AppOpen::ShowAd);
    r.Op("ShowBannerOnClose", &AppOpen::ShowBannerOnClose);
    r.Op("ShowDelayedAd", &AppOpen::StartShowDelayedAd);
    r.Op("setTime1ForAds", &AppOpen::setTime1ForAds);
    r.Op("isDealayCompleteForAds", &AppOpen::isDealayCompleteForAds);
    r.ResetStatics([] { AppOpen::Time1ForAds = 0; });
}

} // namespace cv
