// The reward offers end to end: the level unlock offer of level selection, the time's-up continue offer of a
// level, and the plain rewarded-video button, each through a real rewarded ad of the ad service.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "game/mission/GamePlay.h"
#include "game/mission/Timer.h"
#include "game/mission/UIManager.h"
#include "game/rewards/LevelVideo.h"
#include "game/rewards/RewardedVideo.h"
#include "game/rewards/TimesUpVideo.h"
#include "tests/ads/AdsDrive.h"

using cv::testing::CallsOf;
using cv::testing::DriveSession;
using cv::testing::StartReady;
using nlohmann::json;

namespace {

// Plays the rewarded ad on screen: the reward (from the SDK's thread), the close, and the frame after it.
void WatchToTheEnd(DriveSession& d) {
    // The ASSERT below leaves this helper only: with no rewarded ad on screen the reward and close
    // are skipped, but the calling test still runs on to its own checks.
    d("frames 2");
    ASSERT_EQ(d("adsim state")["onScreen"]["kind"], "rewarded");
    d("adsim reward");
    d("adsim close");
    d("frames 1");
}

// The same steps as WatchToTheEnd without the reward, so the ad goes away with nothing granted.
void CloseEarly(DriveSession& d) {
    d("frames 2");
    ASSERT_EQ(d("adsim state")["onScreen"]["kind"], "rewarded");
    d("adsim close");
    d("frames 1");
}

// The level-selection scene with its unlock offer, levels 0 to `lastUnlocked` unlocked.
void LevelSelection(DriveSession& d, int lastUnlocked) {
    // The loop starts at 1, so no key is written for level 0. With lastUnlocked 2 it writes level1
    // and level2, which leaves level 3 as the first one without a key. The keys are in place
    // before the scene is loaded.
    for (int n = 1; n <= lastUnlocked; ++n)
        d("setpref level" + std::to_string(n) + " int 1");
    StartReady(d);
    d("seconds 1"); // the rewarded unit's first ad arrives
    d("load 2");
    auto holders = d.engine().ActiveScene()->FindAll("LevelSelection");
    ASSERT_EQ(holders.size(), 1u);
    // The component is added only when the loaded scene has none, so a second one never answers
    // the same calls.
    if (!holders[0]->GetComponent<cv::LevelVideo>()) holders[0]->AddComponent<cv::LevelVideo>();
    d("frames 1");
}

// Child 1 of an entry is its offer and child 2 its lock. Entry(3, 1) gives
// "LevelSelection.Levels[3].child[1].active".
std::string Entry(int n, int child) {
    return "LevelSelection.Levels[" + std::to_string(n) + "].child[" + std::to_string(child) + "].active";
}

TEST(LevelUnlockOffer, WatchingTheOfferOfLevel3UnlocksItAndOffersLevel4) {
    DriveSession d;
    LevelSelection(d, 2);
    ASSERT_EQ(d("get " + Entry(3, 1)), true) << "level 3 is offered";
    ASSERT_EQ(d("get " + Entry(3, 2)), false);
    ASSERT_EQ(d("get " + Entry(4, 2)), true) << "level 4 is locked";

    // The offer's button on the level entry.
    d("tap LevelSelection.Levels[3].child[1]");
    d("frames 2"); // pressed at the next frame start, released at the one after
    EXPECT_EQ(d("get LevelVideo.level_n"), 3);
    // The latch stays false while the ad is still to be watched; only after the reward does the
    // test expect true.
    EXPECT_EQ(d("get PluginsInitialization.isRewarded"), false);
    WatchToTheEnd(d);
    // The pref command answers with the stored type and value, and with null for a key that was
    // never written.
    EXPECT_EQ(d("pref level3"), (json{{"int", 1}}));
    EXPECT_EQ(d("get " + Entry(3, 1)), false);
    EXPECT_EQ(d("get " + Entry(3, 2)), false);
    // The offer moves up by one: level 4 goes from locked to offered, and level 5 stays locked.
    EXPECT_EQ(d("get " + Entry(4, 1)), true);
    EXPECT_EQ(d("get " + Entry(4, 2)), false);
    EXPECT_EQ(d("get " + Entry(5, 2)), true);
    EXPECT_EQ(d("get PluginsInitialization.isRewarded"), true);
    // A second grant for the same request changes nothing.
    d("call LevelVideo.GiveReward");
    // Level 4 is the offered level by now, so a grant that was wrongly counted twice could show up
    // as a level4 key.
    EXPECT_EQ(d("pref level4"), nullptr);
}

TEST(LevelUnlockOffer, AnOfferWatchedOnlyPartlyLeavesTheLevelLockedAndOffered) {
    DriveSession d;
    LevelSelection(d, 2);
    d("call LevelVideo.OnWatchVideo 3");
    CloseEarly(d);
    // These extra frames give a late reward the chance to arrive before the checks.
    d("frames 30");
    EXPECT_EQ(d("pref level3"), nullptr);
    EXPECT_EQ(d("get " + Entry(3, 1)), true);
    EXPECT_EQ(d("get PluginsInitialization.isRewarded"), false);
}

TEST(LevelUnlockOffer, TheOfferOfTheLastLevelChangesNoOtherEntry) {
    DriveSession d;
    // Keys level1 to level8 are written, so level 9 is the one on offer and there is no later
    // entry to pass the offer on to.
    LevelSelection(d, 8);
    json before = json::array();
    // The offer and lock flags of entries 0 to 8 are kept for comparison. Entry 9 is left out
    // because its own offer is meant to go.
    for (int n = 0; n < 9; ++n)
        before.push_back({d("get " + Entry(n, 1)), d("get " + Entry(n, 2))});
    d("call LevelVideo.OnWatchVideo 9");
    WatchToTheEnd(d);
    EXPECT_EQ(d("pref level9"), (json{{"int", 1}}));
    EXPECT_EQ(d("get " + Entry(9, 1)), false);
    for (int n = 0; n < 9; ++n)
        EXPECT_EQ((json{d("get " + Entry(n, 1)), d("get " + Entry(n, 2))}), before[size_t(n)])
            << "level " << n;
}

// A level's game manager (Timer, GamePlay, TimesUpVideo) and screens, just enough for the time-up path.
struct MiniLevel {
    // Plain pointers to what the scene created; MiniLevel owns and frees nothing.
    cv::Timer* timer = nullptr;
    cv::GameObject* screens = nullptr;
    cv::GameObject* fpControl = nullptr;
    cv::GameObject* offer = nullptr;
};

// Builds the objects first and fills in the references between them last, because the manager
// needs the UI object and the UI needs the manager.
MiniLevel BuildMiniLevel(DriveSession& d) {
    MiniLevel m;
    d.engine().BuildScene(3, [&](cv::Scene& s) {
        cv::GameObject* manager = s.CreateObject("GameManager");
        m.timer = manager->AddComponent<cv::Timer>();
        auto* game = manager->AddComponent<cv::GamePlay>();
        game->SetEnabled(false); // the level layout is not built here
        manager->AddComponent<cv::TimesUpVideo>();
        cv::GameObject* uiObject = s.CreateObject("UI");
        auto* ui = uiObject->AddComponent<cv::UIManager>();
        ui->SetEnabled(false);
        m.screens = s.CreateObject("Screens", uiObject);
        // All seven screens start inactive, so screen 2 being active later must come from the
        // time-up path.
        for (int i = 0; i < 7; ++i)
            s.CreateObject("Screen" + std::to_string(i), m.screens)->SetActive(false);
        m.offer = s.CreateObject("TimesUpOffer", m.screens->Child(2));
        m.fpControl = s.CreateObject("FPControl");
        ui->Screens = m.screens;
        ui->ui_manager = manager;
        ui->TimesUpOffer = m.offer;
        game->UI_Manager = uiObject;
        game->FPControl = m.fpControl;
        m.timer->UI_control = uiObject;
    });
    return m;
}

TEST(TimesUpOffer, AfterTheRewardTheLevelRunsOnWithAMinuteOnTheClock) {
    DriveSession d;
    StartReady(d);
    d("seconds 1");
    MiniLevel level = BuildMiniLevel(d);
    d("frames 1");
    // With the clock nearly empty the timer ends the level by itself: check turns false, screen 2
    // opens and timeScale drops to 0.
    d("set Timer.time 0.5");
    EXPECT_EQ(d("until Timer.check == false 2")["met"], true);
    EXPECT_EQ(level.screens->Child(2)->ActiveSelf(), true);
    EXPECT_EQ(level.offer->ActiveSelf(), true) << "offered because the clock ran out";
    EXPECT_EQ(d("get Time.timeScale"), 0);

    // The game stands still at timeScale 0 during the whole ad, so the reward has to get through
    // without scaled time passing.
    d("call TimesUpVideo.Watch");
    WatchToTheEnd(d);
    EXPECT_EQ(level.screens->Child(2)->ActiveSelf(), false);
    EXPECT_EQ(level.fpControl->ActiveSelf(), false);
    EXPECT_EQ(d("get Time.timeScale"), 1);
    EXPECT_EQ(d("get Timer.check"), true);
    float left = d("get Timer.time");
    // The clock may already have run for a frame since the reward set it: one frame of 1/60 s
    // would leave about 59.98, inside the range above 59.9 and up to 60.
    EXPECT_LE(left, 60.0f);
    EXPECT_GT(left, 59.9f);
    d("seconds 2");
    // Measured from the value just read, not from 60. If 59.98 was left, about 57.98 is expected,
    // and the tolerance takes up frame rounding.
    EXPECT_NEAR(d("get Timer.time").get<float>(), left - 2, 0.05);
    EXPECT_EQ(d("get PluginsInitialization.isRewarded"), true);
}

TEST(TimesUpOffer, NothingIsAskedForWhileThePlugInsAreNotReadyAndNoRewardMeansNoChange) {
    DriveSession d;
    StartReady(d);
    d("seconds 1");
    MiniLevel level = BuildMiniLevel(d);
    d("frames 1");
    d("set Timer.time 0.1");
    d("until Timer.check == false 1");
    // Reading the ad calls also uses them up, so the next read holds only what Watch caused.
    d("ads");

    d("set PluginsInitialization.isPluginInitialized false");
    d("call TimesUpVideo.Watch");
    EXPECT_TRUE(CallsOf(d("ads"), "show").empty());

    d("set PluginsInitialization.isPluginInitialized true");
    d("call TimesUpVideo.Watch");
    // Watch was called twice but one show is expected, so the refused call was dropped and not
    // saved for later.
    EXPECT_EQ(CallsOf(d("ads"), "show", "rewarded").size(), 1u);
    CloseEarly(d);
    d("frames 10");
    // Without a reward the screen, the stopped timer and the halted time stay as the time-up left
    // them.
    EXPECT_EQ(level.screens->Child(2)->ActiveSelf(), true);
    EXPECT_EQ(d("get Timer.check"), false);
    EXPECT_EQ(d("get Time.timeScale"), 0);
}

TEST(RewardedVideoButton, AsksOnlyOnceThePlugInsAreReadyAndItsRewardOnlyMarksTheLatch) {
    DriveSession d;
    StartReady(d);
    d("seconds 1");
    d.engine().ActiveScene()->CreateObject("VideoButton")->AddComponent<cv::RewardedVideo>();
    d("ads");
    d("set PluginsInitialization.isPluginInitialized false");
    d("call RewardedVideo.showRewardedVideo");
    // Stricter than a check for shows: no ad call of any kind may be made.
    EXPECT_TRUE(d("ads").empty());
    d("set PluginsInitialization.isPluginInitialized true");
    // The latch is set by hand first, so the false read after the request proves that the request
    // cleared it.
    d("set PluginsInitialization.isRewarded true");
    d("call RewardedVideo.showRewardedVideo");
    EXPECT_EQ(d("get PluginsInitialization.isRewarded"), false) << "cleared right after the request";
    WatchToTheEnd(d);
    EXPECT_EQ(d("get PluginsInitialization.isRewarded"), true);
}

} // namespace
