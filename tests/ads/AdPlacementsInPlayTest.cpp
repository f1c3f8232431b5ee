// Every point of the game that asks for an ad, met in play as a player meets it: one run from the start-up
// through the menu, its settings and more-games screens, a won level, a failed one and the last level, with
// the ad network calls each step makes.
#include <gtest/gtest.h>

#include <string>

#include "tests/ads/AdsDrive.h"
#include "tests/mission/MissionSession.h"

using cv::testing::CallsOf;
using cv::testing::MissionSession;
using nlohmann::json;

namespace {

// The banner views created at a position (and size, when given) among the calls.
size_t Created(const json& calls, const std::string& position, const std::string& size = "") {
    size_t n = 0;
    for (const auto& c : CallsOf(calls, "banner_create"))
        n += c.value("position", "") == position && (size.empty() || c.value("size", "") == size);
    return n;
}
size_t Shows(const json& calls, const std::string& kind) {
    return CallsOf(calls, "show", kind).size();
}
// The index of the first call matching `call` (and `key` = `value`) from `from` on; -1 when there is none.
long IndexOf(const json& calls, const std::string& call, long from = 0, const std::string& key = "",
             const std::string& value = "") {
    for (long i = from; i < long(calls.size()); ++i)
        if (calls[size_t(i)].value("call", "") == call &&
            (key.empty() || calls[size_t(i)].value(key, "") == value))
            return i;
    return -1;
}

struct Player : MissionSession {
    // The full-screen ad on screen closed by the player, and the units given time to load their next ads.
    void CloseAd() {
        Raw("adsim close");
        (*this)("seconds 1.5");
    }
    void Win() {
        CloseDialog();
        for (int s = 0; s < StageCount(); ++s)
            PlayStage(s);
    }
};

TEST(AdPlacementsInPlay, EveryPointThatAsksForAnAdDoesSoInPlay) {
    Player d;
    d("setpref isUserConsent int 1");
    d("start");
    ASSERT_TRUE(d("until Scene.index == 1 20")["met"].get<bool>());
    d("seconds 0.5");

    // Start-up canvas: the app-open ad before the menu; the menu's top banner; the app-open unit hides the
    // banner while its ad shows and puts it back at the top once it is closed.
    d.CloseAd();
    json calls = d("ads");
    long appOpen = IndexOf(calls, "show", 0, "kind", "appopen");
    ASSERT_GE(appOpen, 0) << calls.dump();
    EXPECT_GE(IndexOf(calls, "banner_create", 0, "position", "top"), 0) << "the menu starts with the banner";
    long hidden = IndexOf(calls, "banner_destroy", appOpen);
    EXPECT_GE(hidden, 0);
    EXPECT_GE(IndexOf(calls, "banner_create", hidden, "position", "top"), 0) << "back after the app-open ad";

    // A menu button event: an interstitial.
    d.Tap("/MenuCanvas/MainPanel/MoreGamesBtn");
    EXPECT_EQ(Shows(d("ads"), "interstitial"), 1u);
    d.CloseAd();
    d.Tap("/MenuCanvas/Screens/MoreGamesScreen/Window/CloseBtn");

    // The settings screen's AdShower: half a second after it opens, the rectangle banner at the bottom left
    // in place of the top banner; closed, the top banner again.
    d("ads");
    d.Tap("/MenuCanvas/MainPanel/SettingsBtn");
    EXPECT_EQ(Created(d("ads"), "bottomleft"), 0u) << "not before half a second";
    d("seconds 0.6");
    calls = d("ads");
    EXPECT_EQ(Created(calls, "bottomleft", "mediumrectangle"), 1u) << calls.dump();
    EXPECT_EQ(CallsOf(calls, "banner_destroy").size(), 1u) << "the top banner gives way";
    d.Tap("/MenuCanvas/Screens/SettingsScreen/Window/CloseBtn");
    calls = d("ads");
    EXPECT_EQ(CallsOf(calls, "banner_destroy").size(), 1u) << "the rectangle goes";
    EXPECT_EQ(Created(calls, "top"), 1u);

    // A level: its start hides the banner; pause asks for an interstitial; the complete screen asks for
    // one and, with its Banner, for the top banner; Next asks for another.
    d.Open(0);
    EXPECT_EQ(CallsOf(d("ads"), "banner_destroy").size(), 1u);
    EXPECT_EQ(d("get AdsManagerWrapper.IsBannerShown"), false);
    d.CloseDialog();
    d.Tap("/GameplayCanvas/PauseBtn");
    EXPECT_EQ(Shows(d("ads"), "interstitial"), 1u);
    d.CloseAd();
    d.Tap("/GameplayCanvas/Screens/Pause/Window/Resume");
    for (int s = 0; s < d.StageCount(); ++s)
        d.PlayStage(s);
    ASSERT_TRUE(d.ScreenShown(3));
    calls = d("ads");
    EXPECT_EQ(Shows(calls, "interstitial"), 1u);
    EXPECT_EQ(Created(calls, "top"), 1u);
    d.CloseAd();
    d.Tap("/GameplayCanvas/Screens/LevelComplete/Window/Next");
    EXPECT_EQ(Shows(d("ads"), "interstitial"), 1u);
    d.CloseAd();
    ASSERT_EQ(d("get Scene.index"), 2);

    // A failed level: its ShowAds screen asks for an interstitial as it opens; the continue offer for a
    // rewarded video; Home for an interstitial.
    d.Open(3);
    d("ads");
    d.CloseDialog();
    d("set Timer.time 0.3");
    d("seconds 0.5");
    ASSERT_TRUE(d.ScreenShown(2));
    EXPECT_EQ(Shows(d("ads"), "interstitial"), 1u);
    d.CloseAd();
    d.Tap("/GameplayCanvas/Screens/LevelFailed/Window/TimesUpOffer");
    EXPECT_EQ(Shows(d("ads"), "rewarded"), 1u);
    d.CloseAd();
    d.Tap("/GameplayCanvas/Screens/LevelFailed/Window/Home");
    EXPECT_EQ(Shows(d("ads"), "interstitial"), 1u);
    d.CloseAd();

    // The last level: the all-levels screen's AdShower asks for the top banner and an interstitial half a
    // second after it opens.
    d.Open(9);
    EXPECT_FALSE(CallsOf(d("ads"), "banner_destroy").empty()) << "the menu's banner hidden again";
    EXPECT_EQ(d("get AdsManagerWrapper.IsBannerShown"), false);
    d.Win();
    ASSERT_TRUE(d.ScreenShown(4));
    calls = d("ads");
    EXPECT_EQ(Shows(calls, "interstitial"), 0u) << "that screen asks for none itself";
    EXPECT_EQ(Created(calls, "top"), 0u);
    d("seconds 0.6");
    calls = d("ads");
    EXPECT_EQ(Shows(calls, "interstitial"), 1u);
    EXPECT_EQ(Created(calls, "top"), 1u);
}

} // namespace
