// The start-up scene end to end: the consent screen, the ad service's SDK start and staggered loads, the
// app-open request of the start-up canvas, and what a stored answer changes at the next launch.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/core/Time.h"
#include "tests/ads/AdsDrive.h"

using cv::testing::CallsOf;
using cv::testing::CountLog;
using cv::testing::DriveSession;
using cv::testing::IdsOf;
using nlohmann::json;

namespace {

// A data directory that outlives one session, removed with the test.
class SharedDataDir {
  public:
    SharedDataDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "cashvan-ads-XXXXXX").string();
        if (char* d = mkdtemp(tmpl.data())) path_ = d;
    }
    ~SharedDataDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    cv::DriverOptions Options() const {
        cv::DriverOptions o;
        o.dataDir = path_;
        return o;
    }

  private:
    std::string path_;
};

TEST(StartupFlow, FreshStartAsksThenOkStartsTheSdkAndLoadsTheUnitsInTurn) {
    DriveSession d;
    d("log"); // lines of earlier sessions in this process
    d("start");
    d("frames 1");
    EXPECT_EQ(d("get UserConsent.gameObject.child[2].active"), true);
    EXPECT_EQ(d("get /StartupCanvas.active"), false);
    EXPECT_EQ(d("ads"), json::array()) << "nothing may reach the SDK before the answer";

    d("call UserConsent.Ok");
    EXPECT_EQ(d("pref isUserConsent"), (json{{"int", 1}}));
    EXPECT_EQ(d("pref UserConsent"), (json{{"int", 1}}));
    EXPECT_EQ(d("get PluginsInitialization.isConsent"), true);
    EXPECT_EQ(d("get UserConsent.gameObject.active"), false);
    EXPECT_EQ(d("get /StartupCanvas.active"), true);
    d("set /StartupCanvas.active false"); // stay in the start-up scene
    json calls = d("ads");
    ASSERT_EQ(CallsOf(calls, "start").size(), 1u);
    EXPECT_TRUE(CallsOf(calls, "load").empty());

    // The SDK start completes by itself 0.3 s later; the interstitial loads on that frame's start.
    d("adsim init");
    d("frames 1");
    EXPECT_EQ(d("get PluginsInitialization.isPluginInitialized"), true);
    calls = d("ads");
    EXPECT_EQ(IdsOf(calls, "load", "interstitial"), std::vector<std::string>{"cv-test-inter-A"});
    EXPECT_TRUE(CallsOf(calls, "load", "rewarded").empty());

    // Then every 0.2 s of game time: rewarded, rewarded interstitial, app-open; the gate opens with the last.
    const char* order[] = {"rewarded", "rewardedinterstitial", "appopen"};
    for (const char* kind : order) {
        d("frames 10"); // 0.167 s: not yet
        EXPECT_TRUE(CallsOf(d("ads"), "load", kind).empty()) << kind;
        EXPECT_EQ(d("get AdsManagerWrapper.InitSucceded"), false);
        d("frames 3");
        calls = d("ads");
        EXPECT_EQ(CallsOf(calls, "load", kind).size(), 1u) << kind;
    }
    EXPECT_EQ(d("get AdsManagerWrapper.InitSucceded"), true);

    json log = d("log");
    EXPECT_EQ(CountLog(log, "TavrinInit Called"), 1);
    EXPECT_EQ(CountLog(log, "TavrinInit Success"), 1);
    EXPECT_EQ(CountLog(log, "Adapter: CashVan.Mediation.LegacyAdapter not ready."), 1);
    EXPECT_EQ(CountLog(log, "Adapter: CashVan.Mediation.PartnerAdapter is initialized."), 1);
    EXPECT_EQ(CountLog(log, "Plugins Initialized Successfully.....!!!"), 1);
    for (const auto& l : log)
        EXPECT_EQ(l["text"].get<std::string>().find("BetaAdapter"), std::string::npos)
            << "other states print nothing";
}

TEST(StartupFlow, TheLoadSequenceStandsStillWhileTheGameIsPaused) {
    DriveSession d;
    d("setpref isUserConsent int 1");
    d("start");
    d("set /StartupCanvas.active false");
    d("adsim init");
    d("frames 1");
    cv::Time::SetTimeScale(0);
    d("seconds 2");
    json calls = d("ads");
    // The id rotation runs on the SDK's real time; only the staggered first loads wait.
    EXPECT_EQ(IdsOf(calls, "load", "interstitial"),
              (std::vector<std::string>{"cv-test-inter-A", "cv-test-inter-B"}));
    EXPECT_TRUE(CallsOf(calls, "load", "rewarded").empty());
    EXPECT_EQ(d("get AdsManagerWrapper.InitSucceded"), false);
    cv::Time::SetTimeScale(1);
    EXPECT_EQ(d("until AdsManagerWrapper.InitSucceded == true 2")["met"], true);
}

TEST(StartupFlow, AStoredOkSkipsTheDialogAndTheStartUpCanvasAsksForTheAppOpenAdBeforeTheMenu) {
    SharedDataDir dir;
    {
        DriveSession first(dir.Options());
        first("start");
        first("call UserConsent.Ok");
    }
    DriveSession d(dir.Options());
    d("start");
    EXPECT_EQ(d("get UserConsent.gameObject.active"), false);
    EXPECT_EQ(d("get UserConsent.gameObject.child[2].active"), false);
    EXPECT_EQ(d("get /StartupCanvas.active"), true);
    EXPECT_EQ(CallsOf(d("ads"), "start").size(), 1u) << "the service starts at once";

    // 5 s of game time after the canvas is shown: the app-open ad, then the menu.
    d("seconds 4.9");
    EXPECT_EQ(d("get Scene.index"), 0);
    EXPECT_TRUE(CallsOf(d("ads"), "show", "appopen").empty());
    auto r = d("until Scene.index == 1 1");
    EXPECT_EQ(r["met"], true);
    d("frames 10"); // the ad goes on screen 0.1 s of real time after the notice
    EXPECT_EQ(IdsOf(d("ads"), "show", "appopen"), std::vector<std::string>{"cv-test-appopen-A"});
    EXPECT_EQ(d("get AdsManagerWrapper.AdShown"), true);
    // The service and its units survived the load.
    EXPECT_EQ(d("get AdsManagerWrapper.InitSucceded"), true);
    EXPECT_EQ(d("get AppOpen.gameObject.name"), "AppOpen");
}

// The answer reaches the mediation partner and every request; a refusal is never reported as consent.
TEST(StartupFlow, TheAnswerDecidesThePartnerConsentAndPersonalisationAndWhetherTheDialogReturns) {
    struct Case {
        const char* answer;
        int stored;
        bool personalised;
    };
    for (Case c : {Case{"Ok", 1, true}, Case{"No", 0, false}}) {
        SCOPED_TRACE(c.answer);
        SharedDataDir dir;
        {
            DriveSession d(dir.Options());
            d("start");
            d(std::string("call UserConsent.") + c.answer);
            d("set /StartupCanvas.active false");
            EXPECT_EQ(d("pref isUserConsent"), (json{{"int", c.stored}}));
            EXPECT_EQ(d("until AdsManagerWrapper.InitSucceded == true 5")["met"], true);
            d("call AdsManagerWrapper.ShowBanner \"top\" null");
            d("frames 1");
            json calls = d("ads");
            auto consent = CallsOf(calls, "partner_consent");
            ASSERT_EQ(consent.size(), 1u);
            EXPECT_EQ(consent[0]["consent"], c.personalised);
            auto loads = CallsOf(calls, "load");
            ASSERT_GE(loads.size(), 5u); // four full-screen kinds and the banner
            for (const auto& l : loads)
                EXPECT_EQ(l["nonPersonalized"], !c.personalised) << l.dump();
        }
        DriveSession next(dir.Options());
        next("start");
        // Only a stored Ok skips the question; after No it is asked again and nothing has started.
        EXPECT_EQ(next("get UserConsent.gameObject.active"), !c.personalised);
        EXPECT_EQ(CallsOf(next("ads"), "start").size(), c.personalised ? 1u : 0u);
    }
}

TEST(StartupFlow, TestDevicesAreRegisteredOnlyWhenThereAreAny) {
    for (bool empty : {false, true}) {
        SCOPED_TRACE(empty ? "no test devices" : "test devices from the settings");
        DriveSession d;
        d("start");
        if (empty) d("set AdsManagerWrapper.testDeviceIds []");
        d("call UserConsent.Ok");
        auto configs = CallsOf(d("ads"), "request_configuration");
        if (empty) {
            EXPECT_TRUE(configs.empty());
        } else {
            ASSERT_EQ(configs.size(), 1u);
            EXPECT_EQ(configs[0]["testDeviceIds"], (json{"cv-device-emulator-01", "cv-device-qa-phone-02"}));
        }
    }
}

TEST(StartupFlow, ReturningToTheStartUpSceneKeepsTheFirstServiceAndStartsItAgain) {
    DriveSession d;
    cv::testing::StartReady(d);
    d("ads");
    d("load 0");
    d("set /StartupCanvas.active false");
    d("frames 1");
    // The second service destroyed itself with its units; the first one lives on.
    EXPECT_EQ(d("find AdsManager").size(), 1u);
    EXPECT_EQ(d("get AdsManagerWrapper.InitSucceded"), true);
    EXPECT_FALSE(d.Error("get Interstitial#1").empty());
    // With consent stored, the consent screen starts the service again: a new start and new loads.
    d("seconds 1.5");
    json calls = d("ads");
    EXPECT_EQ(CallsOf(calls, "start").size(), 1u);
    EXPECT_EQ(CallsOf(calls, "load", "rewarded").size(), 1u);
}

} // namespace
