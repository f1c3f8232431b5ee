// A level played end to end through the driver: objective, parking, errand, return, result screens.
#include <gtest/gtest.h>

#include "tests/mission/MissionSession.h"

using cv::testing::MissionSession;
using nlohmann::json;

TEST(MissionFlow, LevelOpensPausedOnItsObjectiveAndClosingItStartsTheClock) {
    MissionSession d;
    d.Open(0);
    EXPECT_EQ(d.TimeScale(), 0);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(d.ScreenShown(i), i == 0) << "screen " << i;
    std::string objective = d("get UIManager.Objectivetext[0]").get<std::string>();
    EXPECT_FALSE(objective.empty());
    EXPECT_EQ(d("get UIManager.Obj_text.text"), objective);
    EXPECT_EQ(d("get UIManager.Cash_text.text"), "0");
    // The clock stands while the dialog is open.
    d("seconds 1");
    EXPECT_EQ(d("get Timer.time"), 300);
    EXPECT_EQ(d("get Timer.timer.text"), "05:00");
    // The level's objects: vehicle 0 at the spawn point, stage 0 shown with its parking spot only.
    EXPECT_EQ(d("get GamePlay.Van.name"), "Cash Van");
    EXPECT_FALSE(d.Active("/Vehicles.child[1]"));
    EXPECT_TRUE(d.Active(d.ParkSpot(0)));
    EXPECT_FALSE(d.Active(d.Stage(0) + ".child[1]"));
    EXPECT_FALSE(d.Active(d.ReturnSpot(0)));
    EXPECT_FALSE(d.Active(d.Stage(1)));
    EXPECT_FALSE(d.Active("/Gangsters.child[0]"));
    EXPECT_FALSE(d.Active("/Levels.child[1]"));

    d.CloseDialog();
    EXPECT_EQ(d.TimeScale(), 1);
    EXPECT_FALSE(d.ScreenShown(0));
    d("seconds 1");
    float left = d("get Timer.time").get<float>();
    EXPECT_NEAR(left, 299, 0.05);
    EXPECT_EQ(d("get Timer.timer.text"), "04:58"); // 298.98 s left
}

TEST(MissionFlow, VanHeldInTheSpotForTwoSecondsGoesOnFootAndLeavingEarlyLosesTheBar) {
    MissionSession d;
    d.Open(0);
    d.CloseDialog();
    const std::string bar = "/GameplayCanvas/ParkBar";
    EXPECT_FALSE(d.Active(bar));
    d.VanIntoSpot(0);
    d("seconds 1.9");
    EXPECT_TRUE(d.Active(bar));
    EXPECT_NEAR(d("get " + bar + ".child[0].Image.fillAmount").get<float>(), 0.95, 0.02);
    EXPECT_FALSE(d.Active("/Third_person"));
    d.VanToSpawn();
    d("frames 2");
    EXPECT_FALSE(d.Active(bar));
    EXPECT_EQ(d("get " + bar + ".child[0].Image.fillAmount"), 0);

    // Paused, the bar stands still.
    d.VanIntoSpot(0);
    d("seconds 1");
    d.Tap("/GameplayCanvas/PauseBtn");
    EXPECT_TRUE(d.ScreenShown(1));
    EXPECT_EQ(d.TimeScale(), 0);
    float before = d("get " + bar + ".child[0].Image.fillAmount").get<float>();
    EXPECT_NEAR(before, 0.5, 0.02); // started from 0 again
    d("seconds 2");
    EXPECT_EQ(d("get " + bar + ".child[0].Image.fillAmount").get<float>(), before);
    d.Tap("/GameplayCanvas/Screens/Pause/Window/Resume");
    EXPECT_EQ(d.TimeScale(), 1);
    d("seconds 1.2");

    // Parked: the van is frozen, the character and its camera take over.
    EXPECT_FALSE(d.Active(bar));
    EXPECT_TRUE(d("get GamePlay.Van.Rigidbody.isKinematic").get<bool>());
    EXPECT_TRUE(d.Active("/Third_person"));
    EXPECT_TRUE(d.Active("/CharacterCam"));
    EXPECT_FALSE(d.Active("/MainCam"));
    EXPECT_TRUE(d.Active("/GameplayCanvas/CharacterControl"));
    EXPECT_FALSE(d.Active("/GameplayCanvas/CarControls"));
    EXPECT_FALSE(d.Active(d.ParkSpot(0)));
    EXPECT_TRUE(d.Active(d.ErrandSpot(0)));
    EXPECT_FALSE(d("get " + d.ParkSpot(0) + ".MinimapMarker.visible").get<bool>());
    EXPECT_EQ(d("get /CharacterCam.VehicleCameraController.target.name"), "Third_person");
    // The character stands at the stage's start point.
    EXPECT_EQ(d("get /Third_person.position"), d("get " + d.Stage(0) + ".child[1].child[0].position"));
}

TEST(MissionFlow, PickUpShowsTheBagAndTheReturnSpotAndTheReturnStartsTheNextStage) {
    MissionSession d;
    d.Open(0);
    d.CloseDialog();
    d.Park(0);
    ASSERT_EQ(d("get " + d.ErrandSpot(0) + ".tag"), "pick");
    d.CharacterTo(d.ErrandSpot(0));
    d("frames 2");
    EXPECT_TRUE(d.Active("/Third_person/DollarBag"));
    EXPECT_TRUE(d.ScreenShown(0));
    EXPECT_EQ(d("get UIManager.Obj_text.text"), d("get UIManager.InstructionText[0]"));
    EXPECT_EQ(d.TimeScale(), 1); // the instruction leaves the game running
    EXPECT_FALSE(d.Active(d.Stage(0) + ".child[1]"));
    EXPECT_TRUE(d.Active(d.ReturnSpot(0)));

    // Only the character's copy of the stage trigger answers the return spot: the parked van inside it does
    // not.
    json parked = d("get GamePlay.Van.position");
    d("set GamePlay.Van.position " + d("get " + d.ReturnSpot(0) + ".position").dump());
    d("frames 3");
    EXPECT_TRUE(d.Active("GamePlay.Van"));
    EXPECT_EQ(d("get GamePlay.c_level"), 0);
    d("set GamePlay.Van.position " + parked.dump());

    d.CharacterTo(d.ReturnSpot(0));
    d("frames 2");
    EXPECT_FALSE(d.Active("/Third_person"));
    EXPECT_TRUE(d.Active("/MainCam"));
    EXPECT_FALSE(d.Active("/CharacterCam"));
    EXPECT_FALSE(d("get GamePlay.Van.Rigidbody.isKinematic").get<bool>());
    EXPECT_EQ(d("get GamePlay.c_level"), 1);
    EXPECT_FALSE(d.Active(d.Stage(0)));
    EXPECT_TRUE(d.Active(d.ParkSpot(1)));
    EXPECT_EQ(d("get GamePlay.LevelTarget.name"), d("get " + d.Stage(1) + ".name"));
    EXPECT_TRUE(d.Active("/GameplayCanvas/CarControls"));
    EXPECT_TRUE(d.Active("/Gangsters.child[0]"));
    // Placed at the next stage's start point while hidden.
    EXPECT_EQ(d("get /Third_person.position"), d("get " + d.Stage(1) + ".child[1].child[0].position"));

    // The drop-off of the next stage hides the bag again.
    d.Park(1);
    ASSERT_EQ(d("get " + d.ErrandSpot(1) + ".tag"), "drop");
    d.CharacterTo(d.ErrandSpot(1));
    d("frames 2");
    EXPECT_FALSE(d.Active("/Third_person/DollarBag"));
    EXPECT_TRUE(d.Active(d.ReturnSpot(1)));
}

TEST(MissionFlow, PastTheLastStageTheLevelIsCompletePaidAndNextUnlocksTheFollowingLevel) {
    MissionSession d;
    d("setpref AllCash int 1200");
    d.Open(0);
    EXPECT_EQ(d("get UIManager.Cash_text.text"), "1200");
    d.CloseDialog();
    d("log");
    for (int s = 0; s < d.StageCount(); ++s)
        d.PlayStage(s);

    EXPECT_TRUE(d.ScreenShown(3));
    EXPECT_FALSE(d.ScreenShown(5)); // no rate-us panel in level 0
    EXPECT_EQ(d.TimeScale(), 0);
    EXPECT_FALSE(d.Active("/Levels.child[0]"));
    EXPECT_EQ(d("pref AllCash"), (json{{"int", 6200}}));
    std::string spent = d("get Timer.levelCompTime").get<std::string>();
    EXPECT_EQ(d("get UIManager.Time_text.text"), spent);
    EXPECT_EQ(spent.substr(0, 3), "00:");
    bool completed = false;
    for (auto& l : d("log"))
        if (l["text"] == "Game Completed") completed = true;
    EXPECT_TRUE(completed);
    // The clock stands on the result screen.
    float left = d("get Timer.time").get<float>();
    d("seconds 1");
    EXPECT_EQ(d("get Timer.time").get<float>(), left);

    EXPECT_TRUE(d("pref level1").is_null());
    d.Tap("/GameplayCanvas/Screens/LevelComplete/Window/Next");
    EXPECT_EQ(d("pref level1"), (json{{"int", 1}}));
    EXPECT_EQ(d("get Scene.index"), 2);
}

TEST(MissionFlow, HomeAndRetryLeaveWithoutUnlocking) {
    struct Case {
        const char* button;
        int scene;
    } cases[] = {{"Home", 1}, {"Retry", 3}};
    for (const Case& c : cases) {
        MissionSession d;
        d.Open(4);
        d.CloseDialog();
        for (int s = 0; s < d.StageCount(); ++s)
            d.PlayStage(s);
        ASSERT_TRUE(d.ScreenShown(3)) << c.button;
        d.Tap(std::string("/GameplayCanvas/Screens/LevelComplete/Window/") + c.button);
        EXPECT_EQ(d("get Scene.index"), c.scene) << c.button;
        EXPECT_EQ(d.TimeScale(), 1) << c.button;
        EXPECT_TRUE(d("pref level5").is_null()) << c.button;
        EXPECT_EQ(d("pref AllCash"), (json{{"int", 5000}})) << c.button;
    }
}

TEST(MissionFlow, LastLevelShowsAllLevelsCompleteAndNextDoesNothing) {
    MissionSession d;
    d.Open(9);
    EXPECT_EQ(d("get GamePlay.Van.name"), d("get /Vehicles.child[1].name"));
    d.CloseDialog();
    int stages = d.StageCount();
    for (int s = 0; s < stages; ++s) {
        d.PlayStage(s);
        // From stage 1 on the gang zone is live: confirm the warning when the van drives through it.
        if (d.ScreenShown(6)) d.Tap("/GameplayCanvas/Screens/GangWarning/Window/Ok2");
    }
    EXPECT_TRUE(d.ScreenShown(4));
    EXPECT_FALSE(d.ScreenShown(3));
    EXPECT_EQ(d("pref AllCash"), (json{{"int", 5000}}));
    EXPECT_EQ(d("events"), json::array());
    d("call UIManager.Next");
    d("frames 1");
    EXPECT_EQ(d("get Scene.index"), 3);
    EXPECT_TRUE(d("pref level10").is_null());
}

TEST(MissionFlow, RateUsPanelFollowsResultsOfLevelsTwoAndSix) {
    for (int level : {2, 6}) {
        MissionSession d;
        d.Open(level);
        d.CloseDialog();
        d("set Timer.time 0.2");
        d("frames 30");
        EXPECT_TRUE(d.ScreenShown(2)) << level;
        EXPECT_TRUE(d.ScreenShown(5)) << level;
        // Rating is refused while the ad plug-ins are not up; the panel closes all the same.
        d.Tap("/GameplayCanvas/Screens/RateUs/Window/RateUs");
        EXPECT_FALSE(d.ScreenShown(5)) << level;
        EXPECT_EQ(d("urls"), json::array()) << level;
        EXPECT_EQ(d.TimeScale(), 0) << level;
        // With them up, the store page of the game opens.
        d("set PluginsInitialization.isPluginInitialized true");
        d("call UIManager.RateUsBtn");
        json urls = d("urls");
        ASSERT_EQ(urls.size(), 1u) << level;
        EXPECT_EQ(urls[0].get<std::string>().rfind("market://", 0), 0u) << urls.dump();
    }
}

namespace {
// Starts the game as a player would (consent given), so the ad service and analytics of the start-up scene
// are alive, then opens `level`.
void LaunchInto(MissionSession& d, int level) {
    d("setpref isUserConsent int 1");
    d("start");
    ASSERT_TRUE(d("until Scene.index == 1 20")["met"].get<bool>());
    // The start-up's app-open ad comes up over the menu: the player closes it.
    d("seconds 1");
    d.Raw("adsim close");
    d("frames 2");
    d.Open(level);
    d("events");
    d("ads");
}

int Shows(const json& calls, const std::string& kind) {
    int n = 0;
    for (auto& c : calls)
        n += c.value("call", "") == "show" && c.value("kind", "") == kind;
    return n;
}
} // namespace

TEST(MissionFlow, ResultsAreSentToAnalyticsAndCompletionRequestsAnInterstitial) {
    MissionSession d;
    LaunchInto(d, 0);
    d.CloseDialog();
    for (int s = 0; s < d.StageCount(); ++s)
        d.PlayStage(s);
    ASSERT_TRUE(d.ScreenShown(3));
    EXPECT_EQ(d("events"), (json{"kzt_level_0_completed"}));
    EXPECT_EQ(Shows(d("ads"), "interstitial"), 1);
}

TEST(MissionFlow, TheGameplaySceneHasOneStageDriver) {
    // The parking-stage manager would drive the same levels and stages beside the mission controller.
    for (int level : {0, 6}) {
        MissionSession d;
        d.Open(level);
        EXPECT_TRUE(d.Raw("get GamePlay").value("ok", false)) << "level " << level;
        EXPECT_FALSE(d.Raw("get GameManager").value("ok", true)) << "level " << level;
    }
}

TEST(MissionFlow, TheCashLabelShowsTheNewTotalOnTheResultScreen) {
    struct Case {
        int level, screen;
    } cases[] = {{0, 3}, {9, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        MissionSession d;
        d("setpref AllCash int 1200");
        d.Open(c.level);
        EXPECT_EQ(d("get UIManager.Cash_text.text"), "1200");
        d.CloseDialog();
        for (int s = 0; s < d.StageCount(); ++s)
            d.PlayStage(s);
        ASSERT_TRUE(d.ScreenShown(c.screen));
        EXPECT_EQ(d("pref AllCash"), (json{{"int", 6200}}));
        EXPECT_EQ(d("get UIManager.Cash_text.text"), "6200") << "not only from the next level on";
    }
}

TEST(MissionFlow, EveryTimeUpSendsTheFailedEventAndTheRewardedMinuteContinuesTheLevel) {
    MissionSession d;
    LaunchInto(d, 3);
    d.CloseDialog();
    d("set Timer.time 0.3");
    d("seconds 0.5");
    ASSERT_TRUE(d.ScreenShown(2));
    EXPECT_EQ(d("events"), (json{"kzt_level_3_failed"}));
    EXPECT_FALSE(d.ScreenShown(5));
    // The failed screen asks for an interstitial as it opens; the player closes it first.
    EXPECT_EQ(Shows(d("ads"), "interstitial"), 1);
    d("adsim close");
    d("frames 2");

    // The continue offer, once the ad plug-ins are up: a rewarded video gives the clock one more minute.
    d("set PluginsInitialization.isPluginInitialized true");
    d("seconds 1"); // real time: the rewarded unit has its ad by now
    d.Tap("/GameplayCanvas/Screens/LevelFailed/Window/TimesUpOffer");
    EXPECT_EQ(Shows(d("ads"), "rewarded"), 1);
    d("adsim reward");
    d("adsim close");
    d("frames 3");
    EXPECT_FALSE(d.ScreenShown(2));
    EXPECT_EQ(d.TimeScale(), 1);
    EXPECT_TRUE(d("get Timer.check").get<bool>());
    EXPECT_NEAR(d("get Timer.time").get<float>(), 60, 0.1);

    d("set Timer.time 0.3");
    d("seconds 0.5");
    EXPECT_TRUE(d.ScreenShown(2));
    EXPECT_EQ(d("events"), (json{"kzt_level_3_failed"}));
}
