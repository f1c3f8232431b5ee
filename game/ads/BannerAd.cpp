/*
 * Runs one banner view through load, display and hide. ShowAd stores the request and starts from
 * the first id, LoadAd builds a fresh view and hooks its events, and a failure moves on to the
 * next id. A successful load leaves AdLoading as it is, and HideAd clears it so that ShowAd is
 * accepted again.
 */
#include "game/ads/BannerAd.h"

#include "engine/core/Registry.h"
#include "game/ads/AdsRuntime.h"

namespace cv {

void BannerAd::OnDestroy() {
    DetachHandlers();
    if (AdView) AdView->Destroy();
}

void BannerAd::ShowAd(kits::AdPosition adPosition, AdSizeValue _adSize) {
    // Loading or on screen: a new position or size is not applied.
    if (AdLoading) return;
    BannerSize = _adSize;
    BannerPos = adPosition;
    AdHideCalled = false;
    AdCount = 0;
    LoadAd();
}

void BannerAd::DetachHandlers() {
    if (!AdView) return;
    if (loadedHandler_) AdView->Loaded().Detach(loadedHandler_);
    if (failedHandler_) AdView->LoadFailed().Detach(failedHandler_);
    // Zero stands for no handler attached, so a second call detaches nothing.
    loadedHandler_ = failedHandler_ = 0;
}

void BannerAd::LoadAd() {
    if (!adrotation::Begin(*this)) return;
    if (AdView) {
        // The handler ids belong to the old view, so they must be detached before AdView is
        // replaced.
        DetachHandlers();
        AdView->Destroy();
    }
    AdsRuntime& runtime = AdsRuntime::Get();
    AdView = runtime.Network().CreateBannerView(adrotation::CurrentId(*this), BannerSize, BannerPos);
    // Both handlers go on before Load, so even an immediate result reaches them.
    failedHandler_ = AdView->LoadFailed().Attach(
        life_.Guard([this](const kits::LoadAdError& error) { AdFailedtoLoad(error); }));
    loadedHandler_ = AdView->Loaded().Attach(life_.Guard([this] { AdLoaded(); }));
    AdView->Load(runtime.NewRequest());
}

void BannerAd::AdLoaded() {
    // Only a load that finishes after HideAd goes past this line; its view is destroyed so the
    // banner does not appear after all.
    if (!AdHideCalled) return;
    AdLoading = false;
    if (AdView) AdView->Destroy();
}

void BannerAd::AdFailedtoLoad(LoadErrorValue) {
    // On true the handlers stay attached, and LoadAd removes them when it replaces the view.
    if (adrotation::TryNextId(*this)) return;
    // The failed view stays in AdView until the next load replaces it.
    if (AdView && failedHandler_) AdView->LoadFailed().Detach(failedHandler_);
    failedHandler_ = 0;
}

void BannerAd::HideAd() {
    AdHideCalled = true;
    AdLoading = false;
    if (AdView) AdView->Destroy();
}

CV_REGISTER_CLASS(BannerAd) {
    r.Getter("AdView", [](BannerAd& u) {
        // AdView keeps pointing at a destroyed view after a hide, so a null test alone would still
        // report an id.
        return u.AdView && !u.AdView->IsDestroyed() ? Value(u.AdView->GetAdUnitId()) : Value();
    });
    r.Field("AdUnitID", &BannerAd::AdUnitID).Field("AdCount", &BannerAd::AdCount);
    r.Field("AdLoading", &BannerAd::AdLoading).Field("BannerSize", &BannerAd::BannerSize);
    r.Field("BannerPos", &BannerAd::BannerPos).Field("AdHideCalled", &BannerAd::AdHideCalled);
    r.Op("ShowAd", &BannerAd::ShowAd).Op("HideAd", &BannerAd::HideAd).Op("LoadAd", &BannerAd::LoadAd);
    r.Op("AdLoaded", &BannerAd::AdLoaded).Op("AdFailedtoLoad", &BannerAd::AdFailedtoLoad);
}

} // namespace cv
