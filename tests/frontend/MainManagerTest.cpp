// The main menu end to end, through the driver: start-up restore, the volume sliders, the steering options,
// the sub-screens, the play button and the store links.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "game/ads/AdsManagerWrapper.h"
#include "game/ads/BannerAd.h"
#include "game/ads/Interstitial.h"
#include "game/scenes/GameContent.h"
#include "tests/support/DriveSession.h"

using cv::testing::DriveSession;
using nlohmann::json;

namespace {
const std::string kMenu = "/MenuCanvas/MainPanel/";
const std::string kSettings = "/MenuCanvas/Screens/SettingsScreen/Window/";

float F(const json& j) {
    return j.get<float>();
}

void OpenMenu(DriveSession& d) {
    d("load 1");
    d("frames 2");
}

// Which steering marks show, as "101"-style flags in option order.
std::string Marks(DriveSession& d) {
    std::string s;
    for (int i = 0; i < 3; ++i)
        s += d("get MainManager.SteerBtn.child[" + std::to_string(i) + "].child[0].active") == true ? '1'
                                                                                                    : '0';
    return s;
}

void Tap(DriveSession& d, const std::string& path) {
    d("tap " + path);
    d("frames 3");
}
} // namespace

TEST(MainManager, FirstStartShowsFullVolumesMarksWheelAndStoresDefaults) {
    DriveSession d;
    d("load 1");
    // A level left the game paused; the menu must run again.
    cv::Time::SetTimeScale(0);
    d("frames 2");
    EXPECT_EQ(d("get Time.timeScale"), 1);
    for (const char* f :
         {"MusicSlider.value", "SoundSlider.value", "MusicSource.volume", "SoundSource.volume"})
        EXPECT_EQ(d(std::string("get MainManager.") + f), 1) << f;
    EXPECT_EQ(d("pref music"), (json{{"float", 1}}));
    EXPECT_EQ(d("pref sound"), (json{{"float", 1}}));
    EXPECT_EQ(d("pref steer"), (json{{"int", 0}}));
    // Restoring full volume moved no slider, so it does not count as the player's change.
    EXPECT_TRUE(d("pref FirstCycle").is_null());
    EXPECT_EQ(Marks(d), "100");
    EXPECT_EQ(d("get MainManager.Screens.active"), false);
    EXPECT_EQ(d("get MainManager.MainPanel.active"), true);
}

TEST(MainManager, MusicSliderDraggedToPointThreeIsKeptAfterReload) {
    DriveSession d;
    OpenMenu(d);
    Tap(d, kMenu + "SettingsBtn");
    d("log");
    // The music slider spans x 590..1090 at y 430..520 on the reference canvas (the window keeps right of the
    // rectangle banner); 740 is 30 % along it.
    d("pointer down 740 475");
    d("frames 1");
    d("pointer up");
    d("frames 1");
    EXPECT_NEAR(F(d("get MainManager.MusicSlider.value")), 0.3f, 1e-4);
    EXPECT_NEAR(F(d("get MainManager.MusicSource.volume")), 0.3f, 1e-4);
    EXPECT_EQ(d("pref FirstCycle"), (json{{"int", 1}}));
    EXPECT_NEAR(F(d("pref music")["float"]), 0.3f, 1e-4);
    EXPECT_EQ(d("pref sound"), (json{{"float", 1}}));
    bool logged = false;
    for (auto& l : d("log"))
        if (l["text"].get<std::string>().rfind("Value 0.3", 0) == 0 ||
            l["text"].get<std::string>().rfind("Value 0.29", 0) == 0)
            logged = true;
    EXPECT_TRUE(logged);

    OpenMenu(d);
    EXPECT_NEAR(F(d("get MainManager.MusicSlider.value")), 0.3f, 1e-4);
    EXPECT_NEAR(F(d("get MainManager.MusicSource.volume")), 0.3f, 1e-4);
    EXPECT_EQ(d("get MainManager.SoundSlider.value"), 1);
    EXPECT_EQ(d("get MainManager.SoundSource.volume"), 1);
}

TEST(MainManager, SoundSliderAtPointTwoIsKeptAndLeavesMusicAlone) {
    DriveSession d;
    OpenMenu(d);
    d("set MainManager.SoundSlider.value 0.2");
    EXPECT_EQ(d("pref sound"), (json{{"float", 0.2}}));
    EXPECT_EQ(d("pref music"), (json{{"float", 1}}));
    EXPECT_EQ(d("pref FirstCycle"), (json{{"int", 1}}));
    EXPECT_EQ(d("get MainManager.SoundSource.volume"), 0.2);

    OpenMenu(d);
    EXPECT_EQ(d("get MainManager.SoundSlider.value"), 0.2);
    EXPECT_EQ(d("get MainManager.SoundSource.volume"), 0.2);
    EXPECT_EQ(d("get MainManager.MusicSlider.value"), 1);
    EXPECT_EQ(d("pref music"), (json{{"float", 1}}));
}

TEST(MainManager, SteeringOptionsMarkOneButtonAndStoreTheChoice) {
    DriveSession d;
    OpenMenu(d);
    Tap(d, kMenu + "SettingsBtn");
    struct Case {
        std::string button;
        int steer;
        std::string marks;
    };
    for (const Case& c : {Case{"Tilt", 2, "001"}, Case{"Buttons", 1, "010"}, Case{"Wheel", 0, "100"}}) {
        Tap(d, kSettings + "SteerBtn/" + c.button);
        EXPECT_EQ(d("pref steer"), (json{{"int", c.steer}})) << c.button;
        EXPECT_EQ(Marks(d), c.marks) << c.button;
    }
    // A value with no option button is stored all the same, and no mark shows.
    d("call MainManager.SteeringOptions 7");
    EXPECT_EQ(d("pref steer"), (json{{"int", 7}}));
    EXPECT_EQ(Marks(d), "000");

    // The menu shows the stored choice when it starts again.
    d("setpref steer int 2");
    OpenMenu(d);
    EXPECT_EQ(Marks(d), "001");
    EXPECT_EQ(d("pref steer"), (json{{"int", 2}}));
}

TEST(MainManager, SubScreensOpenOverTheMainPanelAndCloseBack) {
    DriveSession d;
    OpenMenu(d);
    Tap(d, kMenu + "SettingsBtn");
    EXPECT_EQ(d("get MainManager.Screens.active"), true);
    EXPECT_EQ(d("get MainManager.Screens.child[0].active"), true);
    EXPECT_EQ(d("get MainManager.Screens.child[1].active"), false);
    EXPECT_EQ(d("get MainManager.MainPanel.active"), false);
    // The dimmed menu behind the sub-screen takes no presses.
    EXPECT_NE(d.Error("tap " + kMenu + "PlayBtn").find("not active"), std::string::npos);

    Tap(d, kSettings + "CloseBtn");
    EXPECT_EQ(d("get MainManager.Screens.active"), false);
    EXPECT_EQ(d("get MainManager.Screens.child[0].active"), false);
    EXPECT_EQ(d("get MainManager.MainPanel.active"), true);

    Tap(d, kMenu + "MoreGamesBtn");
    EXPECT_EQ(d("get MainManager.Screens.child[1].active"), true);
    EXPECT_EQ(d("get MainManager.MainPanel.active"), false);
    // Opening the panel draws three different games at once.
    int a = d("get AllGameIcons.game1_Index"), b = d("get AllGameIcons.game2_Index"),
        c = d("get AllGameIcons.game3_Index");
    EXPECT_TRUE(a != b && b != c && a != c) << a << b << c;
    EXPECT_FALSE(d("get AllGameIcons.Game1Link").get<std::string>().empty());
    Tap(d, "/MenuCanvas/Screens/MoreGamesScreen/Window/CloseBtn");
    EXPECT_EQ(d("get MainManager.Screens.child[1].active"), false);
    EXPECT_EQ(d("get MainManager.MainPanel.active"), true);

    // A number with no sub-screen only shows the container.
    d("call MainManager.BtnEvent 5");
    EXPECT_EQ(d("get MainManager.Screens.active"), true);
    EXPECT_EQ(d("get MainManager.MainPanel.active"), true);
}

TEST(MainManager, MoreGamesIconOpensTheStorePageOfTheGameItShows) {
    DriveSession d;
    OpenMenu(d);
    Tap(d, kMenu + "MoreGamesBtn");
    d("urls");
    const auto& content = cv::GameContent::Get();
    auto pageOf = [&](int index) {
        return content.settings.links.storePackagePrefix + content.moreGames.games[size_t(index)].packageName;
    };
    Tap(d, "/MenuCanvas/Screens/MoreGamesScreen/Window/IconsPanel/Icon1");
    EXPECT_EQ(d("urls"), (json{pageOf(d("get AllGameIcons.game1_Index"))}));
    // After the next draw the second icon opens what it shows then.
    d("seconds " + std::to_string(content.moreGames.changeTime + 0.1f));
    Tap(d, "/MenuCanvas/Screens/MoreGamesScreen/Window/IconsPanel/Icon2");
    EXPECT_EQ(d("urls"), (json{pageOf(d("get AllGameIcons.game2_Index"))}));
    EXPECT_EQ(d("get /MenuCanvas/Screens/MoreGamesScreen/Window/IconsPanel/Icon2.Image.sprite"),
              content.moreGames.games[size_t(d("get AllGameIcons.game2_Index").get<int>())].icon);
}

TEST(MainManager, PlayButtonSpinsClockwiseAndOpensLevelSelection) {
    DriveSession d;
    OpenMenu(d);
    float before = F(d("get MainManager.PlayBtn.euler")[2]);
    d("frames 60");
    float after = F(d("get MainManager.PlayBtn.euler")[2]);
    // One second of game time: 20 degrees clockwise on screen (a negative turn about z).
    float turned = before - after;
    if (turned < 0) turned += 360;
    EXPECT_NEAR(turned, 20, 0.05);
    Tap(d, kMenu + "PlayBtn");
    EXPECT_EQ(d("get Scene.index"), 2);
}

TEST(MainManager, ExitQuitsAndStoreLinksWaitForThePlugins) {
    DriveSession d;
    OpenMenu(d);
    Tap(d, kMenu + "RateUsBtn");
    Tap(d, kMenu + "MoreAppsBtn");
    EXPECT_EQ(d("urls"), json::array());
    EXPECT_EQ(d("quitrequested"), false);
    Tap(d, kMenu + "ExitBtn");
    EXPECT_EQ(d("quitrequested"), true);

    d("set PluginsInitialization.isPluginInitialized true");
    Tap(d, kMenu + "RateUsBtn");
    Tap(d, kMenu + "MoreAppsBtn");
    const auto& links = cv::GameContent::Get().settings.links;
    EXPECT_EQ(d("urls"), (json{links.storePage, links.developerPage}));
}

namespace {
// A started ad service with an interstitial and a top-banner unit, kept across loads as the start-up scene
// keeps it.
void StartAdService(DriveSession& d) {
    const auto& ids = cv::GameContent::Get().settings.adUnits;
    d.engine().BuildScene(0, [&](cv::Scene& s) {
        cv::GameObject* go = s.CreateObject("AdService");
        auto* ads = go->AddComponent<cv::AdsManagerWrapper>();
        ads->_inter = go->AddComponent<cv::Interstitial>();
        ads->_inter->AdUnitID = ids._inter;
        ads->_banner = go->AddComponent<cv::BannerAd>();
        ads->_banner->AdUnitID = ids._banner;
    });
    d("frames 1");
    d("call AdsManagerWrapper.initialize true");
    d("adsim init");
    ASSERT_TRUE(d("until AdsManagerWrapper.InitSucceded == true 5")["met"].get<bool>());
    d("seconds 3"); // the interstitial loads
}

int Shows(const json& calls, const std::string& kind) {
    int n = 0;
    for (auto& c : calls)
        if (c.value("call", "") == "show" && c.value("kind", "") == kind) ++n;
    return n;
}
} // namespace

TEST(MainManager, AsksForTheTopBannerAndAnInterstitialOnlyForMoreGames) {
    DriveSession d;
    StartAdService(d);
    d("ads");
    OpenMenu(d);
    int topBanners = 0;
    for (auto& c : d("ads"))
        if (c.value("call", "") == "banner_create" && c.value("position", "") == "top") ++topBanners;
    EXPECT_EQ(topBanners, 1);
    Tap(d, kMenu + "SettingsBtn");
    EXPECT_EQ(Shows(d("ads"), "interstitial"), 0);
    Tap(d, kSettings + "CloseBtn");
    Tap(d, kMenu + "MoreGamesBtn");
    EXPECT_EQ(Shows(d("ads"), "interstitial"), 1);
}
