// The two countdown panels of the ad service: they count in real time, also while the game is paused, and
// then ask for their ad; declining asks for an interstitial (rewarded-interstitial panel) or for nothing.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Time.h"
#include "game/ads/AdsManagerWrapper.h"
#include "tests/ads/AdsDrive.h"

using cv::testing::CallsOf;
using cv::testing::DriveSession;
using cv::testing::StartReady;
using nlohmann::json;

namespace {

const char* kRewardPanel = "RewardedInterPanel";
const char* kUnlockPanel = "UnlockCharacterPanel";

// Brings the session to where an offer can open: the rewarded interstitial has begun loading, and
// 1.5 seconds later its view exists. The closing "ads" reads off the calls made during start-up,
// so the counts in each test begin with what the test itself triggers.
void ReadyWithRewardedInterstitial(DriveSession& d) {
    StartReady(d);
    ASSERT_EQ(d("until RewardedInterstitial.AdLoading == true 1")["met"], true);
    d("seconds 1.5");
    ASSERT_NE(d("get RewardedInterstitial.AdView"), nullptr);
    d("ads");
}

std::string Msg(DriveSession& d, const char* panel) {
    return d(std::string("get ") + panel + ".msg.text").get<std::string>();
}

TEST(CountdownPanels, TheRewardedInterstitialOfferPausesCountsInRealTimeThenAsksForItsAd) {
    DriveSession d;
    ReadyWithRewardedInterstitial(d);
    d("call AdsManagerWrapper.ShowRewardedInterStitialHandler");
    EXPECT_EQ(d("get RewardedInterPanel.gameObject.active"), true);
    EXPECT_EQ(d("get Time.timeScale"), 0);
    // Read once the panel has already stopped the clock, so the later comparison can be exact: at
    // scale 0 nothing is added to it.
    const double gameTime = d("get Time.time");
    // The text is checked before each step, so "5" is seen at once and "1" after about four
    // seconds. Five steps of 1.01 make 5.05 seconds, just past the whole count.
    for (const char* shown : {"5", "4", "3", "2", "1"}) {
        EXPECT_EQ(Msg(d, kRewardPanel), shown);
        EXPECT_TRUE(CallsOf(d("ads"), "show").empty()) << "at " << shown;
        d("seconds 1.01"); // a real-time second lands on the 60th or 61st frame
    }
    d("frames 2");
    json calls = d("ads");
    EXPECT_EQ(CallsOf(calls, "show", "rewardedinterstitial").size(), 1u);
    EXPECT_EQ(d("get RewardedInterPanel.gameObject.active"), false);
    // The count is back at its start, ready for the next opening.
    EXPECT_EQ(d("get RewardedInterPanel.i"), 5);
    EXPECT_EQ(d("get Time.time"), gameTime) << "the game stood still throughout";
    // The ad covers the game; when it is closed the game runs again at full speed.
    d("adsim close");
    d("frames 1");
    EXPECT_EQ(d("get Time.timeScale"), 1);
}

TEST(CountdownPanels, WithNoRewardedInterstitialTheOfferIsAPlainInterstitialAndNoPanel) {
    DriveSession d;
    // The unit is cut down to one ad id, and that id is told to fail, before the service starts;
    // no other id can fill the offer.
    StartReady(d, [&] {
        d("set RewardedInterstitial.AdUnitID [\"ri-A\"]");
        d("adsim fill rewardedinterstitial ri-A fail");
    });
    d("seconds 1.5");
    // Drops the start-up loads from the record, so the one load counted below comes from asking
    // for the offer.
    d("ads");
    d("call AdsManagerWrapper.ShowRewardedInterStitialHandler");
    EXPECT_EQ(d("get RewardedInterPanel.gameObject.active"), false);
    json calls = d("ads");
    EXPECT_EQ(CallsOf(calls, "load", "rewardedinterstitial").size(), 1u);
    EXPECT_EQ(CallsOf(calls, "show", "interstitial").size(), 1u);
}

TEST(CountdownPanels, DecliningTheRewardedInterstitialOfferAsksForOneInterstitialAndResumes) {
    DriveSession d;
    ReadyWithRewardedInterstitial(d);
    // With the scale already 0 before the offer opens, the 1 expected after declining shows that
    // the panel sets full speed and does not restore the earlier value.
    cv::Time::SetTimeScale(0); // opened over a paused screen
    d("call AdsManagerWrapper.ShowRewardedInterStitialHandler");
    d("seconds 2.2");
    EXPECT_EQ(Msg(d, kRewardPanel), "3");
    d("call RewardedInterPanel.Nothanks");
    EXPECT_EQ(d("get RewardedInterPanel.gameObject.active"), false);
    EXPECT_EQ(d("get RewardedInterPanel.i"), 5);
    EXPECT_EQ(d("get Time.timeScale"), 1);
    // Longer than a full count of five, so a countdown still running after the refusal would have
    // shown its ad by now.
    d("seconds 6");
    json calls = d("ads");
    EXPECT_EQ(CallsOf(calls, "show", "interstitial").size(), 1u);
    EXPECT_TRUE(CallsOf(calls, "show", "rewardedinterstitial").empty());
}

// Hiding differs from declining: Nothanks puts the count back to 5, while a panel merely switched
// off keeps it. Here 2.2 seconds take it from 5 to 3, and it is still 3 after five seconds hidden.
TEST(CountdownPanels, APanelHiddenByAnythingElseResumesItsCountWhereItStopped) {
    DriveSession d;
    ReadyWithRewardedInterstitial(d);
    d("call AdsManagerWrapper.ShowRewardedInterStitialHandler");
    d("seconds 2.2");
    d("set RewardedInterPanel.gameObject.active false");
    EXPECT_EQ(d("get Time.timeScale"), 1);
    d("seconds 5");
    EXPECT_TRUE(CallsOf(d("ads"), "show").empty());
    d("set RewardedInterPanel.gameObject.active true");
    EXPECT_EQ(Msg(d, kRewardPanel), "3");
    // Enough for the three seconds left but not for a fresh five, so the ad appears only if the
    // count was resumed.
    d("seconds 3.1");
    EXPECT_EQ(CallsOf(d("ads"), "show", "rewardedinterstitial").size(), 1u);
}

TEST(CountdownPanels, TheUnlockOfferCountsInSentencesThenPlaysTheRewardedVideoWithItsReward) {
    DriveSession d;
    ReadyWithRewardedInterstitial(d);
    int granted = 0;
    // Called directly because the reward is a C++ callback; it holds a reference to the local
    // counter, which tells one grant from several.
    cv::AdsManagerWrapper::Instance->ShowRewardedHandler([&] { ++granted; });
    EXPECT_EQ(d("get UnlockCharacterPanel.gameObject.active"), true);
    EXPECT_EQ(d("get UnlockCharacterPanel.Reward"), true);
    // Set after the panel has opened, so the count has to run on real time and the 0 must survive
    // until the panel closes.
    cv::Time::SetTimeScale(0);
    for (int left = 5; left >= 1; --left) {
        EXPECT_EQ(Msg(d, kUnlockPanel), "Ads Starting in " + std::to_string(left) + " sec");
        d("seconds 1.01"); // a real-time second lands on the 60th or 61st frame
    }
    d("frames 2");
    EXPECT_EQ(d("get UnlockCharacterPanel.gameObject.active"), false);
    EXPECT_EQ(d("get Time.timeScale"), 0) << "this panel leaves the time scale alone";
    EXPECT_EQ(CallsOf(d("ads"), "show", "rewarded").size(), 1u);
    d("adsim reward");
    d("adsim close");
    d("frames 1");
    EXPECT_EQ(granted, 1);
    // The scale is set through a static call, so it is put back to 1 before the test ends.
    cv::Time::SetTimeScale(1);
}

TEST(CountdownPanels, DecliningTheUnlockOfferAsksForNothingAndGrantsNothing) {
    DriveSession d;
    ReadyWithRewardedInterstitial(d);
    int granted = 0;
    cv::AdsManagerWrapper::Instance->ShowRewardedHandler([&] { ++granted; });
    // One tick in, the count stands at 4, so the 5 read after declining proves a reset.
    d("seconds 1.5");
    d("call UnlockCharacterPanel.Nothanks");
    EXPECT_EQ(d("get UnlockCharacterPanel.gameObject.active"), false);
    EXPECT_EQ(d("get UnlockCharacterPanel.i"), 5);
    d("seconds 6");
    EXPECT_TRUE(CallsOf(d("ads"), "show").empty());
    EXPECT_EQ(granted, 0);
}

} // namespace
