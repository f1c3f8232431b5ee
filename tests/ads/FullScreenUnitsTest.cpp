// The interstitial, rewarded, rewarded-interstitial and app-open units behind the ad service, driven end to
// end: id rotation, giving up, show and reload, the reward hand-over from the SDK's thread, and the app-open
// unit's resume gate.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "game/ads/AdsManagerWrapper.h"
#include "tests/ads/AdsDrive.h"

using cv::AdsManagerWrapper;
using cv::testing::CallsOf;
using cv::testing::CountLog;
using cv::testing::DriveSession;
using cv::testing::IdsOf;
using cv::testing::StartReady;
using nlohmann::json;
using Ids = std::vector<std::string>;

namespace {

TEST(FullScreenUnits, TheRotationTriesEachIdInTurnAndStartsAgainAtTheFirstAfterAShow) {
    DriveSession d;
    d("log"); // lines of earlier sessions in this process
    // A fails by the settings; B is made to fail once; C fills.
    StartReady(d, [&] { d("adsim fill interstitial cv-test-inter-B fail"); });
    d("seconds 2");
    EXPECT_EQ(d("get Interstitial.AdCount"), 2);
    EXPECT_EQ(d("get Interstitial.AdView"), "cv-test-inter-C");
    EXPECT_EQ(d("get Interstitial.AdLoading"), true);
    json log = d("log");
    EXPECT_EQ(CountLog(log, "Tavrininterstitial failed Loading ID Number0No fill."), 1);
    EXPECT_EQ(CountLog(log, "Tavrininterstitial failed Loading ID Number1No fill."), 1);
    EXPECT_EQ(CountLog(log, "Tavrininterstitial Loading ID Number2"), 1);

    d("ads");
    d("call AdsManagerWrapper.ShowInterstitial");
    json calls = d("ads");
    EXPECT_EQ(IdsOf(calls, "show", "interstitial"), Ids{"cv-test-inter-C"});
    EXPECT_EQ(IdsOf(calls, "load", "interstitial"), Ids{"cv-test-inter-A"});
    EXPECT_EQ(d("get AdsManagerWrapper.AdShown"), true);
    EXPECT_EQ(d("get Interstitial.AdCount"), 0);
}

TEST(FullScreenUnits, AnInterstitialUnitThatGaveUpIsIdleUntilTheNextShowRequest) {
    DriveSession d;
    StartReady(d, [&] {
        d("set Interstitial.AdUnitID [\"i-A\",\"i-B\"]");
        d("adsim fill interstitial i-A fail");
        d("adsim fill interstitial i-B fail");
    });
    d("seconds 2");
    EXPECT_EQ(d("get Interstitial.AdLoading"), false);
    EXPECT_EQ(d("get Interstitial.AdCount"), 0);
    EXPECT_EQ(d("get Interstitial.AdView"), nullptr);
    EXPECT_EQ(IdsOf(d("ads"), "load", "interstitial"), (Ids{"i-A", "i-B"}));
    d("seconds 5");
    EXPECT_TRUE(d("ads").empty()) << "no timer retries a unit that gave up";

    d("call AdsManagerWrapper.ShowInterstitial");
    json calls = d("ads");
    EXPECT_TRUE(CallsOf(calls, "show").empty());
    EXPECT_EQ(IdsOf(calls, "load", "interstitial"), Ids{"i-A"});
    EXPECT_EQ(d("get AdsManagerWrapper.AdShown"), false);
}

TEST(FullScreenUnits, ARewardedUnitThatGaveUpIsNeverAskedAgainUntilTheServiceStartsAgain) {
    DriveSession d;
    StartReady(d, [&] {
        d("set Rewarded.AdUnitID [\"r-A\",\"r-B\"]");
        d("adsim fill rewarded r-A fail");
        d("adsim fill rewarded r-B fail");
    });
    d("seconds 2");
    EXPECT_EQ(d("get Rewarded.AdLoading"), false);
    d("ads");
    for (int i = 0; i < 3; ++i)
        d("call AdsManagerWrapper.ShowRewardedVideo null");
    d("frames 5");
    EXPECT_TRUE(d("ads").empty());
    EXPECT_EQ(d("call AdsManagerWrapper.IsRewardedVideoAvailable"), false);

    d("call AdsManagerWrapper.initialize true");
    d("seconds 1.5");
    EXPECT_EQ(IdsOf(d("ads"), "load", "rewarded"), Ids{"r-A"});
}

TEST(FullScreenUnits, ASecondShowRequestWhileTheNextLoadIsInFlightDoesNothing) {
    DriveSession d;
    StartReady(d);
    d("seconds 2");
    d("ads");
    d("call AdsManagerWrapper.ShowInterstitial");
    d("call AdsManagerWrapper.ShowInterstitial");
    json calls = d("ads");
    EXPECT_EQ(CallsOf(calls, "show").size(), 1u);
    EXPECT_EQ(CallsOf(calls, "load", "interstitial").size(), 1u);
    // The shown ad covers the game and pauses it until it is closed.
    d("frames 1");
    EXPECT_EQ(d("adsim state")["onScreen"]["kind"], "interstitial");
    double before = d("get Time.time");
    d("frames 30");
    EXPECT_EQ(d("get Time.time"), before);
    d("call AdsManagerWrapper.ShowInterstitial");
    EXPECT_TRUE(CallsOf(d("ads"), "show").empty());
    d("adsim close");
    d("frames 1");
    EXPECT_GT(d("get Time.time").get<double>(), before);
}

TEST(FullScreenUnits, ARewardEarnedOnTheSdkThreadIsGrantedOnceOnTheMainThreadAndAnEarlyCloseGrantsNothing) {
    DriveSession d;
    StartReady(d);
    d("seconds 2");
    ASSERT_EQ(d("call AdsManagerWrapper.IsRewardedVideoAvailable"), true);

    int granted = 0;
    std::thread::id grantThread;
    auto reward = [&] {
        ++granted;
        grantThread = std::this_thread::get_id();
    };

    // Closed before the countdown ends: nothing.
    AdsManagerWrapper::Instance->ShowRewardedVideo(reward);
    d("frames 2");
    EXPECT_EQ(d("adsim state")["onScreen"]["kind"], "rewarded");
    d("adsim close");
    d("frames 5");
    EXPECT_EQ(granted, 0);
    EXPECT_EQ(d("get Rewarded.isRewarded"), false);

    // Earned while the ad covers the game (the SDK's own thread): granted on the first frame the game runs.
    ASSERT_EQ(d("until Rewarded.IsAdAvailable == true 3")["met"], true);
    AdsManagerWrapper::Instance->ShowRewardedVideo(reward);
    d("frames 2");
    d("adsim reward");
    EXPECT_EQ(d("get Rewarded.isRewarded"), true);
    EXPECT_EQ(granted, 0) << "never inside the SDK's callback";
    d("frames 3");
    EXPECT_EQ(granted, 0) << "the game is paused under the ad";
    d("adsim close");
    d("frames 1");
    EXPECT_EQ(granted, 1);
    EXPECT_EQ(grantThread, std::this_thread::get_id());
    EXPECT_EQ(d("get Rewarded.isRewarded"), false);
    d("frames 30");
    EXPECT_EQ(granted, 1);
    EXPECT_NE(d.Error("adsim reward").find("No full-screen ad"), std::string::npos);
}

TEST(FullScreenUnits, TheRewardedInterstitialLoadsOnAShowRequestThatFindsItIdle) {
    DriveSession d;
    StartReady(d, [&] {
        d("set RewardedInterstitial.AdUnitID [\"ri-A\"]");
        d("adsim fill rewardedinterstitial ri-A fail");
    });
    d("seconds 2");
    EXPECT_EQ(d("get RewardedInterstitial.AdLoading"), false);
    d("ads");
    d("call AdsManagerWrapper.ShowRewardedInterStitial null");
    EXPECT_EQ(IdsOf(d("ads"), "load", "rewardedinterstitial"), Ids{"ri-A"}) << "one load, not two";
    d("seconds 1");
    EXPECT_EQ(d("call AdsManagerWrapper.isRewardedInterStitialAvailable"), true);
    d("call AdsManagerWrapper.ShowRewardedInterStitial null");
    json calls = d("ads");
    EXPECT_EQ(IdsOf(calls, "show", "rewardedinterstitial"), Ids{"ri-A"});
    EXPECT_EQ(IdsOf(calls, "load", "rewardedinterstitial"), Ids{"ri-A"});
}

TEST(FullScreenUnits, RequestsBeforeTheServiceIsReadyAreDroppedButABannerLoadsAnyway) {
    DriveSession d;
    d("start");
    d("set /StartupCanvas.active false");
    d("call AdsManagerWrapper.ShowInterstitial");
    d("call AdsManagerWrapper.ShowAppOpen");
    d("call AdsManagerWrapper.ShowRewardedVideo null");
    d("call AdsManagerWrapper.ShowRectBanner \"bottomleft\" \"mediumrectangle\"");
    d("call AdsManagerWrapper.ShowBanner \"top\" null");
    json calls = d("ads");
    EXPECT_TRUE(CallsOf(calls, "show").empty());
    EXPECT_EQ(d("get AdsManagerWrapper.AdShown"), false);
    auto banners = CallsOf(calls, "banner_create");
    ASSERT_EQ(banners.size(), 1u);
    EXPECT_EQ(banners[0]["position"], "top");
    EXPECT_EQ(banners[0]["size"], "adaptive");
}

// The app-open unit's gate measures from its start (or the last resume that passed it).
TEST(FullScreenUnits, ResumingShowsTheAppOpenAdOnlyMoreThanThirtySecondsAfterTheGateLastOpened) {
    DriveSession d;
    StartReady(d);
    double started = d("get AppOpen.Time1ForAds");
    d("until Time.unscaledTime >= 20 30");
    d("pause");
    d("frames 1");
    d("resume");
    d("frames 10");
    EXPECT_TRUE(CallsOf(d("ads"), "show", "appopen").empty());
    EXPECT_EQ(d("get AppOpen.Time1ForAds"), started);

    d("until Time.unscaledTime >= 40 30");
    d("pause");
    d("frames 1");
    d("resume");
    double opened = d("get AppOpen.Time1ForAds");
    EXPECT_NEAR(opened - started, 40, 0.2);
    EXPECT_EQ(d("get /AdsManager/AdsCanvas/AdsNotifierPanel.active"), true);
    d("frames 10");
    EXPECT_EQ(IdsOf(d("ads"), "show", "appopen"), Ids{"cv-test-appopen-A"});
    EXPECT_EQ(d("get AdsManagerWrapper.AdShown"), false) << "only ShowAppOpen marks the game's own ad";

    // Closing it hides the notice and brings the top banner back at the top.
    d("adsim close");
    d("frames 1");
    EXPECT_EQ(d("get /AdsManager/AdsCanvas/AdsNotifierPanel.active"), false);
    auto banners = CallsOf(d("ads"), "banner_create");
    ASSERT_EQ(banners.size(), 1u);
    EXPECT_EQ(banners[0]["position"], "top");
    // That resume came less than 30 s after the gate opened: no second app-open ad. The unit reloads 0.5 s
    // of game time after its show.
    d("seconds 1.5");
    json calls = d("ads");
    EXPECT_TRUE(CallsOf(calls, "show", "appopen").empty());
    EXPECT_EQ(IdsOf(calls, "load", "appopen"), Ids{"cv-test-appopen-A"});
}

TEST(FullScreenUnits, AnOpenGateWithNoAppOpenAdIsStillConsumedAndALoadFollows) {
    DriveSession d;
    StartReady(d, [&] {
        d("set AppOpen.AdUnitID [\"ao-A\"]");
        d("adsim fill appopen ao-A fail");
    });
    d("until Time.unscaledTime >= 31 40");
    EXPECT_EQ(d("get AppOpen.AdLoading"), false);
    d("ads");
    double started = d("get AppOpen.Time1ForAds");
    d("pause");
    d("resume");
    EXPECT_GT(d("get AppOpen.Time1ForAds").get<double>(), started + 30);
    d("seconds 0.4");
    EXPECT_TRUE(CallsOf(d("ads"), "load", "appopen").empty());
    d("seconds 0.2");
    EXPECT_EQ(IdsOf(d("ads"), "load", "appopen"), Ids{"ao-A"});
    // The gate was consumed: an immediate second return shows nothing and schedules nothing new.
    d("pause");
    d("resume");
    d("seconds 1");
    EXPECT_TRUE(d("ads").empty());
}

TEST(FullScreenUnits, TheResumeAfterAnInterstitialIsSwallowedHoweverLongItWasOpen) {
    DriveSession d;
    StartReady(d);
    d("seconds 2");
    d("ads");
    d("call AdsManagerWrapper.ShowInterstitial");
    d("frames 1");
    // The interstitial stays up past the 30-second gate.
    d("until Time.unscaledTime >= 45 60");
    d("adsim close");
    d("frames 1");
    EXPECT_EQ(d("get AdsManagerWrapper.AdShown"), false);
    d("frames 20");
    EXPECT_TRUE(CallsOf(d("ads"), "show", "appopen").empty());
    // The gate was not consumed by that resume: the next real return from the background passes it.
    d("pause");
    d("resume");
    d("frames 10");
    EXPECT_EQ(IdsOf(d("ads"), "show", "appopen"), Ids{"cv-test-appopen-A"});
}

TEST(FullScreenUnits, ShowAppOpenWithNothingLoadedStillMarksTheGamesOwnAd) {
    DriveSession d;
    StartReady(d, [&] {
        d("set AppOpen.AdUnitID [\"ao-A\"]");
        d("adsim default fail");
    });
    d("seconds 1");
    d("call AdsManagerWrapper.ShowAppOpen");
    EXPECT_EQ(d("get AdsManagerWrapper.AdShown"), true);
    d("until Time.unscaledTime >= 35 40");
    d("pause");
    d("resume");
    EXPECT_EQ(d("get AdsManagerWrapper.AdShown"), false);
    d("frames 40");
    json calls = d("ads");
    EXPECT_TRUE(CallsOf(calls, "show").empty());
    // The resume was taken for the game's own ad, so the gate is still open for the next one.
    d("pause");
    d("resume");
    d("seconds 1");
    EXPECT_EQ(IdsOf(d("ads"), "load", "appopen"), Ids{"ao-A"});
}

} // namespace
