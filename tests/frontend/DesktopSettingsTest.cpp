// The settings screen's desktop page through the driver: each choice tapped is stored and shown again after
// a restart on the same data folder, a stored value out of range falls back with a log line, and the
// controls page says what the content's controls list says.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/frontend/DesktopPrefs.h"
#include "game/scenes/GameContent.h"
#include "tests/app/TempFolder.h"
#include "tests/support/DriveSession.h"

using cv::DesktopPrefs;
using cv::testing::DriveSession;
using cv::testing::TempFolder;
using nlohmann::json;

namespace {

const std::string kScreens = "/MenuCanvas/Screens/";
const std::string kDesktop = kScreens + "DesktopScreen/Window/";

cv::DriverOptions On(const TempFolder& dir) {
    cv::DriverOptions o;
    o.dataDir = dir.Str();
    return o;
}

void Tap(DriveSession& d, const std::string& path) {
    d("tap " + path);
    d("frames 3");
}

void OpenDesktopPage(DriveSession& d) {
    d("load 1");
    d("frames 2");
    Tap(d, "/MenuCanvas/MainPanel/SettingsBtn");
    Tap(d, kScreens + "SettingsScreen/Window/DesktopBtn");
}

// Which marks of a row show, as "010"-style flags in option order.
std::string Marks(DriveSession& d, const std::string& row) {
    std::string s;
    int n = d("get " + kDesktop + row + ".childCount").get<int>();
    for (int i = 0; i < n; ++i)
        s += d("get " + kDesktop + row + ".child[" + std::to_string(i) + "].child[0].active") == true ? '1'
                                                                                                      : '0';
    return s;
}

struct Choice {
    int display, quality, fps;
    std::string displayMarks, qualityMarks, fpsMarks;
};

} // namespace

TEST(DesktopSettings, EachChoiceTappedIsShownAgainAfterARestart) {
    TempFolder dir("desktop");
    {
        DriveSession d(On(dir));
        OpenDesktopPage(d);
        EXPECT_EQ(d("get " + kScreens + "SettingsScreen.active"), false);
        EXPECT_EQ(d("get " + kScreens + "DesktopScreen.active"), true);
        // A fresh install: a window, the driver's quality, no counter, and nothing stored until a choice.
        EXPECT_EQ(Marks(d, "DisplayBtn"), "10");
        EXPECT_EQ(Marks(d, "QualityBtn"), "100");
        EXPECT_EQ(Marks(d, "FpsBtn"), "10");
        EXPECT_TRUE(d("pref desktopQuality").is_null());
    }
    // Every option of every row is chosen once over the rounds, each round from the last one's choices.
    const std::vector<Choice> rounds{
        {1, 1, 1, "01", "010", "01"}, {0, 2, 0, "10", "001", "10"}, {1, 0, 1, "01", "100", "01"}};
    for (const Choice& c : rounds) {
        SCOPED_TRACE("display " + std::to_string(c.display) + ", quality " + std::to_string(c.quality) +
                     ", fps " + std::to_string(c.fps));
        {
            DriveSession d(On(dir));
            OpenDesktopPage(d);
            Tap(d, kDesktop + "DisplayBtn/Option" + std::to_string(c.display));
            Tap(d, kDesktop + "QualityBtn/Option" + std::to_string(c.quality));
            Tap(d, kDesktop + "FpsBtn/Option" + std::to_string(c.fps));
            EXPECT_EQ(Marks(d, "QualityBtn"), c.qualityMarks);
        }
        DriveSession d(On(dir));
        EXPECT_EQ(d("pref desktopFullScreen"), (json{{"int", c.display}}));
        EXPECT_EQ(d("pref desktopQuality"), (json{{"int", c.quality}}));
        EXPECT_EQ(d("pref desktopShowFps"), (json{{"int", c.fps}}));
        OpenDesktopPage(d);
        EXPECT_EQ(Marks(d, "DisplayBtn"), c.displayMarks);
        EXPECT_EQ(Marks(d, "QualityBtn"), c.qualityMarks);
        EXPECT_EQ(Marks(d, "FpsBtn"), c.fpsMarks);
        // The steering choice, stored beside ours, is left as it was.
        EXPECT_EQ(d("pref steer"), (json{{"int", 0}}));
    }
}

TEST(DesktopSettings, BackButtonsReturnPageByPage) {
    DriveSession d;
    OpenDesktopPage(d);
    Tap(d, kDesktop + "ControlsBtn");
    EXPECT_EQ(d("get " + kScreens + "ControlsScreen.active"), true);
    EXPECT_EQ(d("get " + kScreens + "DesktopScreen.active"), false);
    Tap(d, kScreens + "ControlsScreen/Window/BackBtn");
    EXPECT_EQ(d("get " + kScreens + "DesktopScreen.active"), true);
    Tap(d, kDesktop + "BackBtn");
    EXPECT_EQ(d("get " + kScreens + "DesktopScreen.active"), false);
    EXPECT_EQ(d("get " + kScreens + "SettingsScreen.active"), true);
    // And the settings screen's own close goes back to the menu, as before.
    Tap(d, kScreens + "SettingsScreen/Window/CloseBtn");
    EXPECT_EQ(d("get MainManager.MainPanel.active"), true);
    EXPECT_EQ(d("get MainManager.Screens.active"), false);
}

TEST(DesktopSettings, ControlsPageListsTheContentsRows) {
    DriveSession d;
    OpenDesktopPage(d);
    Tap(d, kDesktop + "ControlsBtn");
    const auto& controls = cv::GameContent::Get().controls;
    ASSERT_FALSE(controls.keys.empty());
    ASSERT_FALSE(controls.gamepad.empty());
    const std::string page = kScreens + "ControlsScreen/Window/";
    auto check = [&](const std::string& column, const std::vector<cv::content::ControlRow>& rows) {
        for (size_t i = 0; i < rows.size(); ++i) {
            const std::string n = std::to_string(i);
            EXPECT_EQ(d("get " + page + column + "/Press" + n + ".Text.text"), rows[i].press) << column << n;
            EXPECT_EQ(d("get " + page + column + "/Does" + n + ".Text.text"), rows[i].does) << column << n;
        }
        // No row left over from another list.
        EXPECT_EQ(d("get " + page + column + ".childCount"), json(1 + 2 * rows.size())) << column;
    };
    check("Keys", controls.keys);
    check("Gamepad", controls.gamepad);
}

TEST(DesktopSettings, StoredValuesOutOfRangeFallBackWithALogLine) {
    struct Bad {
        std::string set, logged;
    };
    const std::vector<Bad> bad{
        {"setpref desktopQuality int 7", "stored desktopQuality = 7 is not in 0..2"},
        {"setpref desktopFullScreen int -1", "stored desktopFullScreen = -1 is not in 0..1"},
        {"setpref desktopShowFps float 1", "stored desktopShowFps = 1 is not a whole number"},
        {"setpref desktopWindowWidth int 10", "stored desktopWindowWidth = 10 is not in 320..16384"},
    };
    TempFolder dir("desktop");
    {
        DriveSession d(On(dir));
        for (const Bad& b : bad)
            d(b.set);
        d("setpref desktopWindowHeight int 600");
    }
    DriveSession d(On(dir));
    d("log");
    OpenDesktopPage(d);
    EXPECT_EQ(Marks(d, "DisplayBtn"), "10");
    EXPECT_EQ(Marks(d, "QualityBtn"), "100");
    EXPECT_EQ(Marks(d, "FpsBtn"), "10");
    std::string log = d("log").dump();
    for (const Bad& b : bad)
        EXPECT_NE(log.find(b.logged), std::string::npos) << b.logged << "\n" << log;
    // A height without a usable width is no size to open at.
    const DesktopPrefs p = DesktopPrefs::Load();
    EXPECT_EQ(p.windowWidth, 0);
    EXPECT_EQ(p.windowHeight, 0);
    // The faulty values stay as they were: a read never writes.
    EXPECT_EQ(d("pref desktopQuality"), (json{{"int", 7}}));
}
