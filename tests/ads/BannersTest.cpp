// The two banner units through the ad service, and the placement scripts that ask for ads when a panel or
// screen is shown.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "game/ads/AdShower.h"
#include "game/ads/Banner.h"
#include "game/ads/ShowAds.h"
#include "tests/ads/AdsDrive.h"

using cv::testing::CallsOf;
using cv::testing::DriveSession;
using cv::testing::IdsOf;
using cv::testing::StartReady;
using nlohmann::json;
using Ids = std::vector<std::string>;

namespace {

// A service ready in the start-up scene, with banner ids that fill unless a test says otherwise.
void ReadyWithBannerIds(DriveSession& d) {
    // The ids are replaced in the `beforeStart` hook, before any frame runs. `BannerAd#0` is the
    // top unit and `BannerAd#1` the rectangle unit.
    StartReady(d, [&] {
        d("set BannerAd#0.AdUnitID [\"top-A\",\"top-B\"]");
        d("set BannerAd#1.AdUnitID [\"rect-A\",\"rect-B\"]");
    });
    // Reading the records empties them, so each test starts counting after the start-up calls.
    d("ads");
}

// A panel of the active scene carrying a placement script, built inactive so its flags are set before it
// is first shown.
template <class Script> Script* PlacementPanel(DriveSession& d, const std::string& name) {
    // The object goes into the scene that is active now, so the session must have started. Tests
    // then reach it as `/` plus the name.
    cv::GameObject* panel = d.engine().ActiveScene()->CreateObject(name);
    panel->SetActive(false);
    return panel->AddComponent<Script>();
}

// The views that exist at this moment, where `ads` lists the calls made since the last read. A
// destroyed view drops out, so an empty array means no view is left.
json Banners(DriveSession& d) {
    return d("adsim state")["banners"];
}

TEST(Banners, TheTopBannerLoadsOnceUntilItIsHiddenAndAlwaysAtTheAdaptiveSize) {
    DriveSession d;
    ReadyWithBannerIds(d);
    // Two requests with no frame between them must give one view. The first names the size
    // "banner", yet the view is created as adaptive, so the requested size has no effect here.
    d("call AdsManagerWrapper.ShowBanner \"top\" \"banner\"");
    d("call AdsManagerWrapper.ShowBanner \"top\" null");
    d("seconds 0.5");
    json calls = d("ads");
    auto created = CallsOf(calls, "banner_create");
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0]["id"], "top-A");
    EXPECT_EQ(created[0]["size"], "adaptive");
    EXPECT_EQ(created[0]["width"], 1280);
    EXPECT_EQ(Banners(d)[0]["state"], "loaded");

    d("call AdsManagerWrapper.HideBanner");
    d("call AdsManagerWrapper.ShowBanner \"top\" null");
    calls = d("ads");
    // The empty kind matches records of every kind, so only the call name filters here.
    EXPECT_EQ(IdsOf(calls, "banner_destroy", ""), Ids{"top-A"});
    EXPECT_EQ(IdsOf(calls, "banner_create", ""), Ids{"top-A"});
}

TEST(Banners, TheRectangleBannerReplacesTheTopOneAndGivesItBackAtTheTop) {
    DriveSession d;
    ReadyWithBannerIds(d);
    // Starts at the bottom on purpose: the banner that comes back at the end is at the top, which
    // shows that the old position is not restored.
    d("call AdsManagerWrapper.ShowBanner \"bottom\" null");
    d("seconds 0.5");
    EXPECT_EQ(CallsOf(d("ads"), "banner_create")[0]["position"], "bottom");
    d("call AdsManagerWrapper.ShowRectBanner \"bottomleft\" \"mediumrectangle\"");
    json calls = d("ads");
    auto created = CallsOf(calls, "banner_create");
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0]["id"], "rect-A");
    EXPECT_EQ(created[0]["position"], "bottomleft");
    EXPECT_EQ(created[0]["size"], "mediumrectangle");
    EXPECT_EQ(IdsOf(calls, "banner_destroy", ""), Ids{"top-A"});
    // Showing the rectangle also clears the service's flag for the top banner, in the same call
    // that destroys its view.
    EXPECT_EQ(d("get AdsManagerWrapper.IsBannerShown"), false);

    d("seconds 0.5");
    // No frame runs between this call and the read below, so the rectangle is destroyed and the
    // top banner created again within the call itself.
    d("call AdsManagerWrapper.HideRectBanner");
    calls = d("ads");
    EXPECT_EQ(IdsOf(calls, "banner_destroy", ""), Ids{"rect-A"});
    created = CallsOf(calls, "banner_create");
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0]["id"], "top-A");
    EXPECT_EQ(created[0]["position"], "top") << "whatever position it had before";
}

TEST(Banners, ABannerThatFailsOnEveryIdIsRetriedOnlyAfterTheServiceHidesIt) {
    DriveSession d;
    ReadyWithBannerIds(d);
    d("adsim fill banner top-A fail");
    d("adsim fill banner top-B fail");
    d("call AdsManagerWrapper.ShowBanner \"top\" null");
    d("seconds 1");
    json calls = d("ads");
    // The inner parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    EXPECT_EQ(IdsOf(calls, "banner_create", ""), (Ids{"top-A", "top-B"}));
    EXPECT_EQ(IdsOf(calls, "banner_destroy", ""), Ids{"top-A"}) << "the next load destroys the failed view";
    EXPECT_EQ(d("get BannerAd.AdLoading"), false);
    EXPECT_EQ(d("get BannerAd.AdCount"), 0);
    EXPECT_EQ(d("get BannerAd.AdView"), "top-B") << "the failed view stays until the next load";

    // The repeat request reaches the SDK with nothing, although no banner ever loaded. Only after
    // `HideBanner` does a request load again, from the first id.
    d("call AdsManagerWrapper.ShowBanner \"top\" null");
    EXPECT_TRUE(d("ads").empty());
    d("call AdsManagerWrapper.HideBanner");
    d("call AdsManagerWrapper.ShowBanner \"top\" null");
    EXPECT_EQ(IdsOf(d("ads"), "banner_create", ""), Ids{"top-A"});
}

TEST(Banners, ABannerOnScreenIgnoresANewPositionAndAHideDuringALoadDestroysTheViewAtOnce) {
    DriveSession d;
    ReadyWithBannerIds(d);
    // Drives the unit directly, without the service in between, so what is tested here is the
    // unit's own handling of repeats.
    d("call BannerAd.ShowAd \"top\" \"smartbanner\"");
    d("seconds 0.5");
    d("call BannerAd.ShowAd \"bottom\" \"banner\"");
    EXPECT_EQ(d("ads").size(), 2u) << "the first create and load only";
    EXPECT_EQ(Banners(d)[0]["position"], "top");
    EXPECT_EQ(d("get BannerAd.BannerPos"), "top");

    // Hide, show and hide run without a frame in between, so the second hide meets a load still in
    // flight. Both destroys name top-A: first the loaded view, then the loading one.
    d("call BannerAd.HideAd");
    d("call BannerAd.ShowAd \"bottom\" \"banner\"");
    d("call BannerAd.HideAd");
    json calls = d("ads");
    EXPECT_EQ(IdsOf(calls, "banner_create", ""), Ids{"top-A"});
    EXPECT_EQ(IdsOf(calls, "banner_destroy", ""), (Ids{"top-A", "top-A"}));
    EXPECT_TRUE(Banners(d).empty()) << "hidden while loading: gone at once";
    // Longer than a load takes in these tests, so a late completion would have shown up as a new
    // call.
    d("seconds 1");
    EXPECT_TRUE(d("ads").empty());
    EXPECT_EQ(d("get BannerAd.AdHideCalled"), true);
    // The hide flag left over from the cancelled load must not block a new request, which now
    // takes the bottom position refused earlier.
    d("call BannerAd.ShowAd \"bottom\" \"banner\"");
    auto created = CallsOf(d("ads"), "banner_create");
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0]["id"], "top-A");
    EXPECT_EQ(created[0]["position"], "bottom");
}

TEST(Banners, ARectanglePanelOpenedDuringAPauseShowsAfterHalfASecondOfRealTimeAndGivesTheTopBannerBack) {
    DriveSession d;
    ReadyWithBannerIds(d);
    auto* shower = PlacementPanel<cv::AdShower>(d, "ShopPanel");
    shower->ShowRectBanner = true;
    d("call AdsManagerWrapper.ShowBanner \"top\" null");
    d("seconds 0.5");
    d("ads");

    // With game time stopped, only a delay counted in real time can run out.
    cv::Time::SetTimeScale(0);
    d("set /ShopPanel.active true");
    // 25 frames are about 0.42 s, short of the half second; ten more make about 0.58 s.
    d("frames 25");
    EXPECT_TRUE(d("ads").empty());
    d("frames 10");
    json calls = d("ads");
    auto created = CallsOf(calls, "banner_create");
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0]["id"], "rect-A");
    EXPECT_EQ(created[0]["position"], "bottomleft");
    EXPECT_EQ(IdsOf(calls, "banner_destroy", ""), Ids{"top-A"});

    // The game is still paused here, so giving the top banner back cannot depend on game time.
    d("set /ShopPanel.active false");
    calls = d("ads");
    EXPECT_EQ(IdsOf(calls, "banner_destroy", ""), Ids{"rect-A"});
    created = CallsOf(calls, "banner_create");
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0]["position"], "top");
    // The scale is set through a static call and not through the session, so the pause has to be
    // undone by hand.
    cv::Time::SetTimeScale(1);
}

TEST(Banners, ARectanglePanelClosedWithinHalfASecondNeverShowsItButStillGivesTheTopBannerBack) {
    DriveSession d;
    ReadyWithBannerIds(d);
    auto* shower = PlacementPanel<cv::AdShower>(d, "ShopPanel");
    shower->ShowRectBanner = true;
    d("set /ShopPanel.active true");
    // About 0.33 s, so the panel closes before its half second is up; the second that follows
    // would expose a request that was not cancelled.
    d("frames 20");
    d("set /ShopPanel.active false");
    d("seconds 1");
    json calls = d("ads");
    // No top banner was asked for before, so closing the panel creates one that was not there, and
    // there is nothing to destroy.
    EXPECT_EQ(IdsOf(calls, "banner_create", ""), Ids{"top-A"});
    EXPECT_TRUE(IdsOf(calls, "banner_destroy", "").empty());
}

TEST(Banners, PlacementScriptsAskForWhatTheirFlagsSay) {
    DriveSession d;
    ReadyWithBannerIds(d);
    // Gives the interstitial time to load, since a show request without a loaded ad records no
    // show; its load records are then dropped.
    d("seconds 1");
    d("ads");
    auto* both = PlacementPanel<cv::AdShower>(d, "ResultPanel");
    both->ShowBanner = true;
    both->ShowIntestitial = true;
    d("set /ResultPanel.active true");
    // Just past the half second that the panel waits before it asks.
    d("seconds 0.6");
    json calls = d("ads");
    EXPECT_EQ(IdsOf(calls, "banner_create", ""), Ids{"top-A"});
    EXPECT_EQ(CallsOf(calls, "show", "interstitial").size(), 1u);
    // Hiding such a panel withdraws nothing.
    d("set /ResultPanel.active false");
    EXPECT_TRUE(d("ads").empty());

    auto* screen = PlacementPanel<cv::Banner>(d, "Screen");
    // The banner from the result panel is still up, and the service ignores a request while it
    // counts a banner as shown. Without this hide the last check would find no create.
    d("call AdsManagerWrapper.HideBanner");
    d("ads");
    d("set /Screen.active true");
    EXPECT_TRUE(d("ads").empty()) << "isBanner is off";
    d("set /Screen.active false");
    screen->isBanner = true;
    d("set /Screen.active true");
    // Read straight after activation: this script asks at once, without the half-second wait of
    // `AdShower`.
    EXPECT_EQ(IdsOf(d("ads"), "banner_create", ""), Ids{"top-A"});
}

TEST(Banners, AShowAdsScreenAsksForAnInterstitialOnlyOnceThePlugInsAreReady) {
    DriveSession d;
    ReadyWithBannerIds(d);
    d("seconds 1");
    d("ads");
    PlacementPanel<cv::ShowAds>(d, "AdScreen");
    // The start-up has already set this flag to true, so it is forced back to reach the state
    // before the plug-ins are ready.
    d("set PluginsInitialization.isPluginInitialized false");
    d("set /AdScreen.active true");
    EXPECT_TRUE(CallsOf(d("ads"), "show").empty());
    // The request is made when the screen is shown, so it is closed and opened again after the
    // flag changes.
    d("set /AdScreen.active false");
    d("set PluginsInitialization.isPluginInitialized true");
    d("set /AdScreen.active true");
    EXPECT_EQ(CallsOf(d("ads"), "show", "interstitial").size(), 1u);
}

} // namespace
