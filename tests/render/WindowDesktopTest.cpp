// The desktop page's choices as the real window applies them: full screen at once, and on the next start
// the remembered window size, full screen, the frames-a-second counter and the drawing quality. Skipped
// where xvfb-run or the window build is missing.
#include "tests/render/WindowHarness.h"

using namespace windowtest;

namespace {

class WindowDesktopTest : public WindowHarness {
  protected:
    void SetUp() override {
        WindowHarness::SetUp();
        if (!WindowAvailable()) GTEST_SKIP() << "needs xvfb-run and the window build";
    }
    void Play(const std::string& script) {
        ASSERT_EQ(RunScript(script, "CASHVAN_MSAA=0 env -u CASHVAN_QUALITY"), 0)
            << Err() << "the frame it failed on: " << (dir_ / "failed.ppm").string();
    }
    static std::vector<std::string> FpsNotices(const json& layout) {
        std::vector<std::string> found;
        for (const auto& n : layout["notices"]) {
            const std::string t = n["text"];
            if (t.size() > 4 && t.compare(t.size() - 4, 4, " FPS") == 0) found.push_back(t);
        }
        return found;
    }
    std::string GameLog() { return Slurp(dir_ / "data" / "cashvan.log"); }
};

const std::string kDesktop = "/MenuCanvas/Screens/DesktopScreen/Window/";

TEST_F(WindowDesktopTest, ChoicesAreAppliedAndTheNextStartOpensAsTheyWereLeft) {
    // First start: a smaller window, then the counter, high quality (the virtual display's software renderer
    // would get low) and full screen chosen in the menu.
    ASSERT_NO_FATAL_FAILURE(Play("failshot $Dfailed.ppm\n"
                                 "waitfor /ConsentScreen/ConsentDialog/OkBtn 30\n"
                                 "frames 5\n"
                                 "click /ConsentScreen/ConsentDialog/OkBtn\n"
                                 "waitscene 1 30\n"
                                 "closead 8\n"
                                 "waitfor /MenuCanvas/MainPanel/SettingsBtn 10\n"
                                 "resize 900 520\n"
                                 "layout $Dbefore.json\n"
                                 "click /MenuCanvas/MainPanel/SettingsBtn\n"
                                 "waitfor /MenuCanvas/Screens/SettingsScreen/Window/DesktopBtn 5\n"
                                 "click /MenuCanvas/Screens/SettingsScreen/Window/DesktopBtn\n"
                                 "waitfor " +
                                 kDesktop +
                                 "FpsBtn/Option1 5\n"
                                 "click " +
                                 kDesktop +
                                 "FpsBtn/Option1\n"
                                 "click " +
                                 kDesktop +
                                 "QualityBtn/Option2\n"
                                 "expect Window.fullscreen == false\n"
                                 "click " +
                                 kDesktop +
                                 "DisplayBtn/Option1\n"
                                 "until Window.fullscreen == true 5\n"
                                 "wait 0.8\n"
                                 "layout $Dafter.json\n"
                                 "quit\n"));
    EXPECT_TRUE(FpsNotices(Layout("before")).empty());
    EXPECT_EQ(FpsNotices(Layout("after")).size(), 1u);
    EXPECT_NE(
        GameLog().find(
            "drawing quality high (no multisampling, 2048 shadow map, 4 shadow taps) as the player chose"),
        std::string::npos);
    EXPECT_EQ(Pref("desktopFullScreen"), (json{{"int", 1}}));
    // The size it had as a window, not the screen's.
    EXPECT_EQ(Pref("desktopWindowWidth"), (json{{"int", 900}}));
    EXPECT_EQ(Pref("desktopWindowHeight"), (json{{"int", 520}}));

    // Next start: full screen with the counter from the first frames; F11 goes back to the remembered size
    // and is remembered itself.
    ASSERT_NO_FATAL_FAILURE(Play("failshot $Dfailed.ppm\n"
                                 "until Window.fullscreen == true 20\n"
                                 "waitscene 1 30\n"
                                 "closead 8\n"
                                 "wait 0.8\n"
                                 "layout $Dnext.json\n"
                                 "key F11\n"
                                 "until Window.fullscreen == false 5\n"
                                 "expect Window.size == [900,520]\n"
                                 "quit\n"));
    std::vector<std::string> fps = FpsNotices(Layout("next"));
    ASSERT_EQ(fps.size(), 1u);
    EXPECT_GT(std::atoi(fps[0].c_str()), 0) << fps[0];
    std::string log = GameLog();
    EXPECT_NE(log.find("Window: 900x520 as last time"), std::string::npos) << log;
    EXPECT_NE(
        log.find(
            "drawing quality high (no multisampling, 2048 shadow map, 4 shadow taps) as the player chose"),
        std::string::npos)
        << log;
    EXPECT_EQ(Pref("desktopFullScreen"), (json{{"int", 0}}));
}

} // namespace
