// The real window played without a pointer: Back never answers the consent question nor leaves a result
// screen, the arrows or the D-pad move a focus between a screen's buttons and Enter or A presses it, so a
// keyboard-only or pad-only player can say No and play; the level's objective and pause panel say where the
// help is. Skipped where xvfb-run or the window build is missing.
#include "tests/render/WindowHarness.h"

using namespace windowtest;

namespace {

class WindowFocusTest : public WindowHarness {
  protected:
    void SetUp() override {
        WindowHarness::SetUp();
        if (!WindowAvailable()) GTEST_SKIP() << "needs xvfb-run and the window build";
    }
    void Play(const std::string& script) {
        ASSERT_EQ(RunScript(script, "CASHVAN_MSAA=0"), 0)
            << Err() << "the frame it failed on: " << (dir_ / "failed.ppm").string();
    }
    static bool HasNotice(const json& layout, const std::string& text) {
        for (const auto& n : layout["notices"])
            if (n["text"] == text) return true;
        return false;
    }
};

const std::string kConsent = "/ConsentScreen/ConsentDialog/";

TEST_F(WindowFocusTest, BackFromTheKeyboardOrThePadLeavesTheConsentQuestionOpen) {
    ASSERT_NO_FATAL_FAILURE(Play("failshot $Dfailed.ppm\n"
                                 "pad attach\n"
                                 "waitfor " +
                                 kConsent +
                                 "OkBtn 30\n"
                                 "frames 5\n"
                                 "key Escape\n"
                                 "pad press b\n"
                                 "pad press start\n"
                                 "key Escape\n"
                                 "wait 1\n"
                                 "expect /ConsentScreen/ConsentDialog.activeInHierarchy == true\n"
                                 "expect Scene.index == 0\n"
                                 "layout $Dconsent.json\n"
                                 "quit\n"));
    // The question is still open, with the focus on a button that answers nothing.
    json lc = Layout("consent");
    EXPECT_EQ(lc["focus"], kConsent + "PrivacyPolicyBtn");
    EXPECT_EQ(Pref("isUserConsent"), json(nullptr));
    EXPECT_EQ(Pref("UserConsent"), json(nullptr));
}

// From the consent dialog to driving with the arrows and Enter only: No is as easy to reach as OK.
TEST_F(WindowFocusTest, AKeyboardOnlyPlayerAnswersNoAndDrives) {
    ASSERT_NO_FATAL_FAILURE(Play("failshot $Dfailed.ppm\n"
                                 "waitfor " +
                                 kConsent +
                                 "OkBtn 30\n"
                                 "frames 5\n"
                                 "shot $Dconsent.ppm\n"
                                 "layout $Dconsent.json\n"
                                 "key Down\n"
                                 "until Focus == " +
                                 kConsent +
                                 "NoBtn 2\n"
                                 "key Right\n"
                                 "until Focus == " +
                                 kConsent +
                                 "OkBtn 2\n"
                                 "key Left\n"
                                 "until Focus == " +
                                 kConsent +
                                 "NoBtn 2\n"
                                 "key Return\n"
                                 "waitscene 1 60\n"
                                 "closead 8\n"
                                 "waitfor /MenuCanvas/MainPanel/PlayBtn 10\n"
                                 "until Focus == /MenuCanvas/MainPanel/PlayBtn 3\n"
                                 "key Return\n"
                                 "waitscene 2 30\n"
                                 "closead 3\n"
                                 "until Focus == /LevelCanvas/Panel/LevelGrid/BackBtn 3\n"
                                 "key Down\n"
                                 "until Focus == /LevelCanvas/Panel/LevelGrid/Level0/Face 2\n"
                                 "key Return\n"
                                 "waitscene 3 60\n"
                                 "closead 3\n"
                                 "waitfor /GameplayCanvas/Screens/Objective 15\n"
                                 "frames 5\n"
                                 "layout $Dobjective.json\n"
                                 "shot $Dobjective.png\n"
                                 "key Return\n"
                                 "waitgone /GameplayCanvas/Screens/Objective 5\n"
                                 "frames 2\n"
                                 "layout $Dlevel.json\n"
                                 "keydown Up\n"
                                 "until GamePlay.Van.VehicleController.throttle == 1 3\n"
                                 "keyup Up\n"
                                 // Esc pauses; the pause panel's buttons take the focus, the sliders first.
                                 "key Escape\n"
                                 "waitfor /GameplayCanvas/Screens/Pause 3\n"
                                 "closead 5\n"
                                 "until Focus == /GameplayCanvas/Screens/Pause/Window/MusicSlider 3\n"
                                 "frames 5\n"
                                 "layout $Dpause.json\n"
                                 "shot $Dpause.png\n"
                                 "key Escape\n"
                                 "waitgone /GameplayCanvas/Screens/Pause 3\n"
                                 "quit\n"));
    EXPECT_EQ(Pref("isUserConsent"), (json{{"int", 0}}));
    EXPECT_EQ(Pref("UserConsent"), (json{{"int", 1}}));

    // The objective and the pause panel name the help key; the level in play does not.
    json lo = Layout("objective"), lp = Layout("pause"), lv = Layout("level");
    EXPECT_TRUE(HasNotice(lo, "Press H for the keys")) << lo["notices"].dump();
    EXPECT_TRUE(HasNotice(lp, "Press H for the keys")) << lp["notices"].dump();
    EXPECT_FALSE(HasNotice(lv, "Press H for the keys")) << lv["notices"].dump();
    EXPECT_EQ(lo["focus"], "/GameplayCanvas/Screens/Objective/Window/Close");
    EXPECT_EQ(lv["focus"], json(nullptr)) << "no focus while driving";
    // The focus is drawn: a white ring just outside the button it is on, none round the others.
    Picture consent = Shot("consent");
    json lc = Layout("consent");
    EXPECT_EQ(lc["focus"], kConsent + "PrivacyPolicyBtn");
    auto ringed = [&](const std::string& button) {
        const json* e = Element(lc, kConsent + button);
        if (!e) return false;
        auto r = (*e)["px"];
        Rgb c = consent.At(int(r[0].get<float>()) - 7, int((r[1].get<float>() + r[3].get<float>()) / 2));
        return c.r > 0.75f && c.g > 0.75f && c.b > 0.75f;
    };
    EXPECT_TRUE(ringed("PrivacyPolicyBtn"));
    EXPECT_FALSE(ringed("NoBtn"));
    EXPECT_FALSE(ringed("OkBtn"));
}

// The same with the pad alone: the D-pad and A through every screen, B back.
TEST_F(WindowFocusTest, APadOnlyPlayerAnswersNoAndDrives) {
    ASSERT_NO_FATAL_FAILURE(Play("failshot $Dfailed.ppm\n"
                                 "pad attach\n"
                                 "waitfor " +
                                 kConsent +
                                 "OkBtn 30\n"
                                 "frames 5\n"
                                 "pad press dpdown\n"
                                 "until Focus == " +
                                 kConsent +
                                 "NoBtn 2\n"
                                 "pad press a\n"
                                 "waitscene 1 60\n"
                                 "closead 8\n"
                                 "until Focus == /MenuCanvas/MainPanel/PlayBtn 3\n"
                                 // Into the settings and back out with B, then on to play.
                                 "pad press dpdown\n"
                                 "until Focus == /MenuCanvas/MainPanel/RateUsBtn 2\n"
                                 "pad press dpleft\n"
                                 "until Focus == /MenuCanvas/MainPanel/MoreGamesBtn 2\n"
                                 "pad press dpleft\n"
                                 "until Focus == /MenuCanvas/MainPanel/SettingsBtn 2\n"
                                 "pad press a\n"
                                 "waitfor /MenuCanvas/Screens/SettingsScreen 3\n"
                                 "pad press b\n"
                                 "waitgone /MenuCanvas/Screens/SettingsScreen 3\n"
                                 "until Focus == /MenuCanvas/MainPanel/PlayBtn 2\n"
                                 "pad press a\n"
                                 "waitscene 2 30\n"
                                 "closead 3\n"
                                 "pad press dpdown\n"
                                 "until Focus == /LevelCanvas/Panel/LevelGrid/Level0/Face 2\n"
                                 "pad press a\n"
                                 "waitscene 3 60\n"
                                 "closead 3\n"
                                 "waitfor /GameplayCanvas/Screens/Objective 15\n"
                                 "frames 5\n"
                                 "pad press a\n"
                                 "waitgone /GameplayCanvas/Screens/Objective 5\n"
                                 "pad axis righttrigger 1\n"
                                 "until GamePlay.Van.VehicleController.throttle == 1 3\n"
                                 "pad axis righttrigger 0\n"
                                 "quit\n"));
    EXPECT_EQ(Pref("isUserConsent"), (json{{"int", 0}}));
    EXPECT_EQ(Pref("UserConsent"), (json{{"int", 1}}));
}

// A won level: Back (Esc, B) leaves the result screen as it is; the focus reaches Next, which unlocks
// level 1.
TEST_F(WindowFocusTest, BackOnTheResultScreenKeepsTheNextLevelsUnlock) {
    ASSERT_NO_FATAL_FAILURE(Play("failshot $Dfailed.ppm\n"
                                 "pad attach\n"
                                 "level 0\n"
                                 "waitscene 3 60\n"
                                 "closead 3\n"
                                 "waitfor /GameplayCanvas/Screens/Objective 15\n"
                                 "key Return\n"
                                 "waitgone /GameplayCanvas/Screens/Objective 5\n"
                                 "call UIManager.LevelComplete\n"
                                 "waitfor /GameplayCanvas/Screens/LevelComplete 3\n"
                                 "closead 5\n"
                                 "frames 5\n"
                                 "key Escape\n"
                                 "pad press b\n"
                                 "pad press start\n"
                                 "wait 1\n"
                                 "expect Scene.index == 3\n"
                                 "expect /GameplayCanvas/Screens/LevelComplete.activeInHierarchy == true\n"
                                 // Nothing moved: the focus is still on the first control in reading order.
                                 "until Focus == /GameplayCanvas/Screens/LevelComplete/Window/SupportVideo 2\n"
                                 "key Down\n"
                                 "key Right\n"
                                 "key Right\n"
                                 "until Focus == /GameplayCanvas/Screens/LevelComplete/Window/Next 2\n"
                                 "key Right\n" // the last of the row: it stays
                                 "frames 3\n"
                                 "expect Focus == /GameplayCanvas/Screens/LevelComplete/Window/Next\n"
                                 "key Return\n"
                                 "closead 3\n" // Next may bring an interstitial first
                                 "waitscene 2 30\n"
                                 "quit\n"));
    EXPECT_EQ(Pref("level1"), (json{{"int", 1}}));
}

} // namespace
