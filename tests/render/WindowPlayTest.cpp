// Level 0 won in the real window by a player with the keyboard alone and by one with the mouse alone on the
// on-screen controls (the window's test player, `autoplay`, puts key or mouse events into SDL's queue). Each
// ends on the level-complete screen, goes on with its Next button and finds level 1 open, on disk too.
// These play in real time: about 110 s (keys) and 150 s (mouse) each in the sanitizer build.
#include "tests/render/WindowHarness.h"

using namespace windowtest;

namespace {

bool PlayTestsAsked() {
    const char* v = std::getenv("CASHVAN_PLAY_TESTS");
    return v && std::string(v) == "1";
}

class WindowFlowPlayTest : public WindowHarness {
  protected:
    // The 3D view drawn small and without multisampling: the picture is not what these test, and the test
    // player steers better at a higher frame rate on a slow machine.
    const std::string kLightDrawing = "CASHVAN_MSAA=0 CASHVAN_RENDER_SCALE=0.5";

    // The test player's notes in the game's log (where the van got to, when it planned again): what is left
    // to tell a lost level from a slow machine.
    std::string PlayerNotes() {
        std::istringstream log(Slurp(dir_ / "data" / "cashvan.log"));
        std::string line, notes;
        while (std::getline(log, line))
            if (line.find("Autoplay:") != std::string::npos) notes += line + "\n";
        return notes;
    }

    void SetUp() override {
        WindowHarness::SetUp();
        if (!WindowAvailable()) GTEST_SKIP() << "needs xvfb-run and the window build";
        // A whole level at real speed takes minutes: run when asked for.
        if (!PlayTestsAsked()) GTEST_SKIP() << "plays level 0 at real speed; set CASHVAN_PLAY_TESTS=1";
    }

    // The rest of a won level's script: the result screen saved, `next` pressed, the level list saved. Next
    // may bring an interstitial, and the level list loads only once it is closed.
    static std::string Finish(const std::string& next) {
        return "closead 3\n"
               "wait 0.3\n"
               "shot $Dcomplete.ppm\n"
               "layout $Dcomplete.json\n" +
               next +
               "closead 3\n"
               "waitscene 2 30\n"
               "closead 3\n"
               "wait 0.3\n"
               "layout $Dlevels.json\n"
               "quit\n";
    }

    void Play(const std::string& script) {
        int rc = RunScript(script, kLightDrawing);
        ASSERT_EQ(rc, 0) << Err() << PlayerNotes()
                         << "the frame it failed on: " << (dir_ / "failed.ppm").string();
    }

    // The result screen the script saved as complete.ppm/json, the level list after Next as levels.json.
    void ExpectWonAndLevelOneOpen() {
        json lc = Layout("complete");
        Picture complete = Shot("complete");
        const std::string screen = "/GameplayCanvas/Screens/LevelComplete";
        EXPECT_EQ(lc["scene"], 3);
        EXPECT_FALSE(lc["adOnScreen"].get<bool>());
        EXPECT_EQ(Element(lc, "/GameplayCanvas/Screens/LevelFailed"), nullptr);
        EXPECT_TRUE(ColourAt(complete, lc, screen + "/Window", 0.04f, 0.8f, kPanel));
        EXPECT_TRUE(ColourAt(complete, lc, screen + "/Window/Next", 0.08f, 0.5f, kGreen, 0.16f));
        const json* reward = Element(lc, screen + "/Window/Reward");
        ASSERT_NE(reward, nullptr);
        EXPECT_EQ((*reward)["text"], "+5000");

        json ll = Layout("levels");
        EXPECT_EQ(ll["scene"], 2);
        const std::string level1 = "/LevelCanvas/Panel/LevelGrid/Level1/";
        EXPECT_NE(Element(ll, level1 + "Face"), nullptr);
        EXPECT_EQ(Element(ll, level1 + "Lock"), nullptr);
        EXPECT_EQ(Element(ll, level1 + "VideoOffer"), nullptr);
        const std::string level2 = "/LevelCanvas/Panel/LevelGrid/Level2/";
        EXPECT_TRUE(Element(ll, level2 + "Lock") || Element(ll, level2 + "VideoOffer"))
            << "only the next one";
        EXPECT_EQ(Pref("level1"), (json{{"int", 1}}));
    }
};

} // namespace

// From the consent dialog on: the arrows move the focus on each screen and Enter presses it; the arrows, R
// and Space drive, the arrows walk.
TEST_F(WindowFlowPlayTest, KeyboardAloneWinsLevelZeroFromTheConsentDialog) {
    const std::string script = "failshot $Dfailed.ppm\n"
                               "waitfor /ConsentScreen/ConsentDialog/OkBtn 30\n"
                               "key Down\n"
                               "key Right\n"
                               "until Focus == /ConsentScreen/ConsentDialog/OkBtn 2\n"
                               "key Return\n"
                               "waitscene 1 60\n"
                               "closead 8\n"
                               "waitfor /MenuCanvas/MainPanel/PlayBtn 10\n"
                               "until Focus == /MenuCanvas/MainPanel/PlayBtn 3\n"
                               "key Return\n"
                               "waitscene 2 30\n"
                               "closead 3\n"
                               "key Down\n" // from the back button to the first level
                               "until Focus == /LevelCanvas/Panel/LevelGrid/Level0/Face 2\n"
                               "key Return\n"
                               "waitscene 3 60\n"
                               "autoplay keys 330\n" +
                               Finish("key Right\n"
                                      "key Right\n"
                                      "until Focus == /GameplayCanvas/Screens/LevelComplete/Window/Next 2\n"
                                      "key Return\n");
    ASSERT_NO_FATAL_FAILURE(Play(script));
    ExpectWonAndLevelOneOpen();
}

// Straight into the level (the menus by mouse are the flow test's): the wheel, pedals, gear, joystick and
// the dialogs' buttons, one pointer at a time.
TEST_F(WindowFlowPlayTest, MouseAloneOnTheControlsWinsLevelZero) {
    const std::string script = "failshot $Dfailed.ppm\n"
                               "level 0\n"
                               "waitscene 3 60\n"
                               "autoplay mouse 330\n" +
                               Finish("click /GameplayCanvas/Screens/LevelComplete/Window/Next\n");
    ASSERT_NO_FATAL_FAILURE(Play(script));
    ExpectWonAndLevelOneOpen();
}
