// The offers where the player meets them: a locked level's cover opens the ad service's unlock panel (its
// reward unlocks that level), the menu's support button opens the rewarded-interstitial panel, and the
// level-complete screen's support button plays a rewarded video.
#include <gtest/gtest.h>

#include <string>

#include "tests/ads/AdsDrive.h"
#include "tests/frontend/LevelGridStates.h"
#include "tests/mission/MissionSession.h"

using cv::testing::CallsOf;
using cv::testing::DriveSession;
using cv::testing::StartReady;
using nlohmann::json;

namespace {

const std::string kOfferGrid = "/LevelCanvas/Panel/LevelGrid/";
const std::string kAds = "/AdsManager/AdsCanvas/";

// The ad service ready, with a rewarded and a rewarded-interstitial ad loaded.
void Ready(DriveSession& d) {
    StartReady(d);
    d("seconds 1.5");
    ASSERT_NE(d("get RewardedInterstitial.AdView"), nullptr);
    ASSERT_NE(d("get Rewarded.AdView"), nullptr);
    d("ads");
}

std::string States(DriveSession& d) {
    return cv::testing::LevelGridStates(d);
}

void Tap(DriveSession& d, const std::string& path) {
    d("tap " + path);
    d("frames 2");
}

void OpenGrid(DriveSession& d) {
    d("load 2");
    d("frames 2");
    ASSERT_EQ(States(d), "UOLLLLLLLL");
}

TEST(LockedLevelOffer, TheCoverOfALockedLevelUnlocksItForAVideoAfterTheCountdown) {
    DriveSession d;
    Ready(d);
    OpenGrid(d);
    Tap(d, kOfferGrid + "Level4/Lock");
    EXPECT_EQ(d("get LockedLevelOffer.level_n"), 4);
    ASSERT_EQ(d("get UnlockCharacterPanel.gameObject.active"), true);
    EXPECT_EQ(d("get UnlockCharacterPanel.msg.text"), "Ads Starting in 5 sec");
    EXPECT_TRUE(CallsOf(d("ads"), "show").empty());
    d("seconds 5.1");
    EXPECT_EQ(CallsOf(d("ads"), "show", "rewarded").size(), 1u);
    EXPECT_EQ(States(d), "UOLLLLLLLL") << "nothing before the reward";
    d("adsim reward");
    d("adsim close");
    d("frames 2");
    EXPECT_EQ(d("pref level4"), (json{{"int", 1}}));
    // Level 4 open, level 5 offered next; level 1 still offered, 2 and 3 still locked.
    EXPECT_EQ(States(d), "UOLLUOLLLL");
    Tap(d, kOfferGrid + "Level4/Face");
    EXPECT_EQ(d("get LevelSelection.Level_Index"), 4);
}

TEST(LockedLevelOffer, DecliningOrNoVideoAtHandLeavesTheLevelLocked) {
    DriveSession d;
    Ready(d);
    OpenGrid(d);
    Tap(d, kOfferGrid + "Level3/Lock");
    Tap(d, kAds + "UnlockCharacterPanel/Window/NoThanksBtn");
    EXPECT_EQ(d("get UnlockCharacterPanel.gameObject.active"), false);
    d("seconds 6");
    EXPECT_TRUE(CallsOf(d("ads"), "show").empty());
    EXPECT_EQ(States(d), "UOLLLLLLLL");
    EXPECT_TRUE(d("pref level3").is_null());

    // With no rewarded interstitial loaded, the service opens no panel: the no-video notice says so.
    DriveSession empty;
    StartReady(empty, [&] {
        empty("set RewardedInterstitial.AdUnitID [\"ri-A\"]");
        empty("adsim fill rewardedinterstitial ri-A fail");
    });
    empty("seconds 1.5");
    OpenGrid(empty);
    Tap(empty, kOfferGrid + "Level3/Lock");
    EXPECT_EQ(empty("get UnlockCharacterPanel.gameObject.active"), false);
    EXPECT_EQ(empty("get AdsManagerWrapper.NoRewardedNotifierPanel.active"), true);
    Tap(empty, kAds + "NoRewardedNotifierPanel/Window/OkBtn");
    EXPECT_EQ(empty("get AdsManagerWrapper.NoRewardedNotifierPanel.active"), false);
    EXPECT_EQ(States(empty), "UOLLLLLLLL");
}

TEST(SupportVideos, TheMenuButtonOpensTheRewardedInterstitialOffer) {
    DriveSession d;
    Ready(d);
    d("load 1");
    d("frames 2");
    d("ads");
    const std::string support = "/MenuCanvas/MainPanel/SupportBtn";
    // Declined: one interstitial instead.
    Tap(d, support);
    ASSERT_EQ(d("get RewardedInterPanel.gameObject.active"), true);
    EXPECT_EQ(d("get Time.timeScale"), 0);
    Tap(d, kAds + "RewardedInterPanel/Window/NoThanksBtn");
    EXPECT_EQ(d("get Time.timeScale"), 1);
    json calls = d("ads");
    EXPECT_EQ(CallsOf(calls, "show", "interstitial").size(), 1u);
    EXPECT_TRUE(CallsOf(calls, "show", "rewardedinterstitial").empty());
    d("adsim close");
    d("seconds 1.5"); // the interstitial unit loads its next ad

    // Let run: the rewarded interstitial after five seconds.
    Tap(d, support);
    d("seconds 5.1");
    EXPECT_EQ(CallsOf(d("ads"), "show", "rewardedinterstitial").size(), 1u);
    EXPECT_EQ(d("get RewardedInterPanel.gameObject.active"), false);
}

TEST(SupportVideos, TheLevelCompleteButtonPlaysARewardedVideoThatOnlyMarksTheLatch) {
    cv::testing::MissionSession d;
    Ready(d);
    d.Open(0);
    d.CloseDialog();
    for (int s = 0; s < d.StageCount(); ++s)
        d.PlayStage(s);
    ASSERT_TRUE(d.ScreenShown(3));
    d.Raw("adsim close"); // the level-complete interstitial
    d("frames 2");
    d("ads");
    const std::string cash = d("get UIManager.Cash_text.text");
    d.Tap("/GameplayCanvas/Screens/LevelComplete/Window/SupportVideo");
    EXPECT_EQ(CallsOf(d("ads"), "show", "rewarded").size(), 1u);
    EXPECT_EQ(d("get PluginsInitialization.isRewarded"), false);
    d("frames 2");
    d("adsim reward");
    d("adsim close");
    d("frames 2");
    EXPECT_EQ(d("get PluginsInitialization.isRewarded"), true);
    EXPECT_TRUE(d.ScreenShown(3)) << "the result screen stays";
    EXPECT_EQ(d("get UIManager.Cash_text.text"), cash) << "nothing else is granted";
}

} // namespace
