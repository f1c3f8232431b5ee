// Level selection end to end, through the driver: the state of each level entry, choosing a level and the
// loading bar, locked levels that a finger cannot choose, and the way back.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "tests/frontend/LevelGridStates.h"
#include "tests/support/DriveSession.h"

using cv::testing::DriveSession;
using nlohmann::json;

namespace {
// Plays scene 2 through text commands and reads the results back as JSON. A test makes its own
// session, writes the saved flags it needs, and only then opens the scene, because the entries and
// volumes are worked out from those flags as the scene starts. After that it taps paths under this
// prefix, or presses at raw coordinates, and steps frames so that the effect can be read.
const std::string kLevelGrid = "/LevelCanvas/Panel/LevelGrid/";

std::string States(DriveSession& d) {
    return cv::testing::LevelGridStates(d);
}

// Saved values must be set before this call. The two frames let the loaded scene start up before a
// test reads it.
void OpenLevelSelection(DriveSession& d) {
    d("load 2");
    d("frames 2");
}
} // namespace

TEST(LevelSelection, EntriesShowUnlockedOfferedAndLockedFromSavedFlags) {
    struct Case {
        const char* name;
        std::map<std::string, int> saved;
        std::string states;
    };
    // An offer goes to a level that is not unlocked but directly follows one that is. With levels
    // 0 and 5 saved, 1 and 6 are offered; with level 9 saved, nothing follows it, so the only
    // offer is level 1. Only a saved 1 unlocks.
    const Case cases[] = {
        {"first launch", {}, "UOLLLLLLLL"},
        {"levels 0 and 5", {{"level0", 1}, {"level5", 1}}, "UOLLLUOLLL"},
        {"a saved 2 is not unlocked", {{"level1", 1}, {"level3", 2}}, "UUOLLLLLLL"},
        {"the last level", {{"level9", 1}}, "UOLLLLLLLU"},
    };
    for (const Case& c : cases) {
        DriveSession d;
        for (auto& [key, v] : c.saved)
            d("setpref " + key + " int " + std::to_string(v));
        OpenLevelSelection(d);
        EXPECT_EQ(States(d), c.states) << c.name;
        // Level 0 is open even with nothing saved, and opening the scene stores that flag as 1.
        EXPECT_EQ(d("pref level0"), (json{{"int", 1}})) << c.name;
    }
}

TEST(LevelSelection, RestoresVolumesByTheSharedRule) {
    {
        DriveSession d;
        OpenLevelSelection(d);
        EXPECT_EQ(d("get LevelSelection.MusicSource.volume"), 1);
        EXPECT_EQ(d("get LevelSelection.SoundSource.volume"), 1);
        EXPECT_EQ(d("pref music"), (json{{"float", 1}}));
        EXPECT_EQ(d("pref sound"), (json{{"float", 1}}));
        EXPECT_TRUE(d("pref FirstCycle").is_null());
    }
    DriveSession d;
    // With this flag set the stored volumes are used. 0.25 and 0.75 are exact in binary, so they
    // can be compared without a tolerance.
    d("setpref FirstCycle int 1");
    d("setpref music float 0.25");
    d("setpref sound float 0.75");
    OpenLevelSelection(d);
    EXPECT_EQ(d("get LevelSelection.MusicSource.volume"), 0.25);
    EXPECT_EQ(d("get LevelSelection.SoundSource.volume"), 0.75);
}

TEST(LevelSelection, ChoosingALevelFillsTheBarAndLoadsGameplayFiveSecondsLater) {
    DriveSession d;
    d("setpref level4 int 1");
    OpenLevelSelection(d);
    ASSERT_EQ(d("get LevelSelection.Loadingbar.Image.fillAmount"), 0);
    d("log");
    d("tap " + kLevelGrid + "Level4/Face");
    // The reply carries the session time, kept as the starting point for measuring the five-second
    // wait below.
    json pressed = d("frames 2");
    EXPECT_EQ(d("get LevelSelection.Level_Index"), 4);
    EXPECT_EQ(d("get LevelSelection.Panel.child[0].active"), false);
    EXPECT_EQ(d("get LevelSelection.Panel.child[1].active"), true);

    // Half of the five-second wait, so the fill should be near 0.5; the tolerance of 0.02 is worth
    // 0.1 seconds.
    d("seconds 2.5");
    EXPECT_NEAR(d("get LevelSelection.Loadingbar.Image.fillAmount").get<double>(), 0.5, 0.02);

    json loaded = d("until Scene.index == 3 10");
    ASSERT_TRUE(loaded["met"].get<bool>());
    EXPECT_NEAR(loaded["time"].get<double>() - pressed["time"].get<double>(), 5.0, 0.1);
    EXPECT_EQ(d("get LevelSelection.Level_Index"), 4);
    bool logged = false;
    for (auto& l : d("log"))
        if (l["text"] == "Level Slection in selection 4") logged = true;
    EXPECT_TRUE(logged);

    // The choice outlives the scenes of this run...
    OpenLevelSelection(d);
    EXPECT_EQ(d("get LevelSelection.Level_Index"), 4);
    EXPECT_EQ(d("get LevelSelection.Loadingbar.Image.fillAmount"), 0);
    // ...but not the run.
    DriveSession fresh;
    EXPECT_EQ(fresh("get LevelSelection.Level_Index"), 0);
}

TEST(LevelSelection, TheLoadingBarShowsCollapsedWhenTheLoadingOpensAndGrowsWithItsFill) {
    DriveSession d;
    OpenLevelSelection(d);
    const std::string bar = "LevelSelection.Loadingbar";
    // Full width beforehand means that a narrow bar after the tap comes from the loading screen
    // opening, not from how the scene was built.
    ASSERT_EQ(d("get " + bar + ".scale")[0], 1) << "the scene builds it at full width";
    d("tap " + kLevelGrid + "Level0/Face");
    d("frames 2");
    ASSERT_EQ(d("get LevelSelection.Panel.child[1].active"), true);
    // Two frames into a five-second fill the amount is only about 0.007, so 0.02 leaves room for
    // the first growth but not for a bar still at full width.
    EXPECT_LT(d("get " + bar + ".scale")[0].get<float>(), 0.02f)
        << "the loading screen opened on an empty bar";
    EXPECT_EQ(d("get " + bar + ".scale")[1], 1);
    for (double fill : {0.25, 0.5, 0.75}) {
        d("until " + bar + ".Image.fillAmount >= " + std::to_string(fill) + " 5");
        d("seconds 0.5"); // the width eases in behind the fill
        // Read again, not taken from the loop value, because the fill gains about 0.1 during the
        // half second given to the easing.
        double f = d("get " + bar + ".Image.fillAmount").get<double>();
        EXPECT_NEAR(d("get " + bar + ".scale")[0].get<double>(), f, 0.05) << "at fill " << f;
    }
}

TEST(LevelSelection, LockedAndOfferedLevelsCannotBeChosenByAFinger) {
    DriveSession d;
    OpenLevelSelection(d);
    ASSERT_EQ(States(d), "UOLLLLLLLL");
    EXPECT_NE(d.Error("tap " + kLevelGrid + "Level1/Face").find("covered by"), std::string::npos);
    EXPECT_NE(d.Error("tap " + kLevelGrid + "Level2/Face").find("covered by"), std::string::npos);

    // A real press on the face of level 2 (its centre is at 640, 455) and on level 1's (420, 455).
    for (const char* at : {"640 455", "420 455"}) {
        // The tap command refuses a covered target, so raw pointer input is needed to find out
        // what a press there does.
        d(std::string("pointer down ") + at);
        d("frames 1");
        d("pointer up");
        d("frames 2");
    }
    EXPECT_EQ(d("get LevelSelection.Panel.child[0].active"), true);
    EXPECT_EQ(d("get LevelSelection.Panel.child[1].active"), false);
    // About 6.7 seconds, longer than the loading wait, so a load started by either press would
    // have left scene 2 by now.
    d("frames 400");
    EXPECT_EQ(d("get Scene.index"), 2);

    // The unlocked level answers the same press.
    d("pointer down 200 455");
    d("frames 1");
    d("pointer up");
    d("frames 2");
    EXPECT_EQ(d("get LevelSelection.Panel.child[1].active"), true);
    // 0 is also the value before any choice, so it is the opened loading panel that shows the
    // press landed.
    EXPECT_EQ(d("get LevelSelection.Level_Index"), 0);
}

TEST(LevelSelection, VideoOfferAsksForItsOwnLevelAndUncoversTheFaceOnceGranted) {
    DriveSession d;
    OpenLevelSelection(d);
    d("tap " + kLevelGrid + "Level1/VideoOffer");
    d("frames 3");
    EXPECT_EQ(d("get LevelVideo.level_n"), 1);
    // No ad service in this scene, so grant the reward as the service would.
    d("call LevelVideo.GiveReward");
    // Granting level 1 opens it and moves the offer on to level 2, as in the saved-flag cases.
    EXPECT_EQ(States(d), "UUOLLLLLLL");
    EXPECT_EQ(d("pref level1"), (json{{"int", 1}}));
    // Before the grant this same tap is refused because the offer covers the face.
    d("tap " + kLevelGrid + "Level1/Face");
    d("frames 3");
    EXPECT_EQ(d("get LevelSelection.Level_Index"), 1);
    EXPECT_EQ(d("get LevelSelection.Panel.child[1].active"), true);
}

TEST(LevelSelection, BackButtonLoadsTheStartupScene) {
    DriveSession d;
    OpenLevelSelection(d);
    d("tap " + kLevelGrid + "BackBtn");
    d("frames 3");
    EXPECT_EQ(d("get Scene.index"), 0);
}
