// The driver's ad and analytics commands, and how the start-up scene hands the ad-unit ids to the units.
#include <gtest/gtest.h>

#include <string>

#include "game/ads/AdsUnitLoader.h"
#include "tests/ads/AdsDrive.h"

using cv::testing::CallsOf;
using cv::testing::DriveSession;
using cv::testing::IdsOf;
using cv::testing::StartReady;
using nlohmann::json;
using Ids = std::vector<std::string>;

namespace {

// Runs the table before the start-up scene, so init, reward and close are refused because nothing
// is pending or on screen. The session is started only afterwards, to check that a refused line
// left nothing behind.
TEST(AdsCommands, BadCommandsAreRefusedWithAReasonAndChangeNothing) {
    DriveSession d;
    struct Case {
        const char* line;
        const char* says;
    };
    // Each fragment is searched for within the error, so the rest of the wording may change
    // without breaking the test.
    const Case cases[] = {
        {"adsim", "usage"},
        {"adsim fill nope cv-test-inter-B fail", "kind"},
        {"adsim fill interstitial cv-test-inter-B maybe", "ok or fail"},
        {"adsim fill interstitial", "usage"},
        {"adsim default sometimes", "ok or fail"},
        {"adsim init", "No ad network start is pending"},
        {"adsim reward", "No full-screen ad is on screen"},
        {"adsim close", "No full-screen ad is on screen"},
        {"adsim frobnicate", "unknown adsim command"},
        {"analyticsim", "usage"},
        {"analyticsim maybe", "ok or fail"},
        {"ads now", "usage"},
        {"events all", "usage"},
    };
    for (const Case& c : cases) {
        std::string error = d.Error(c.line);
        EXPECT_NE(error.find(c.says), std::string::npos) << c.line << " -> " << error;
    }
    // The refused fill rule for B was not queued: with A failing by the settings, B fills.
    StartReady(d);
    d("seconds 1");
    // Had the refused rule been stored, B would have failed as well and the unit could not hold
    // it.
    EXPECT_EQ(d("get Interstitial.AdView"), "cv-test-inter-B");
}

// Follows one session from no service, through loaded units, to an ad shown and closed, reading
// the state at each stage.
TEST(AdsCommands, StateReportsWhatIsOnScreenAndWhichUnitsHoldAds) {
    DriveSession d;
    EXPECT_EQ(d("adsim state")["units"], nullptr) << "no service before the start-up scene";
    StartReady(d);
    d("seconds 2");
    json s = d("adsim state");
    EXPECT_EQ(s["startCalled"], true);
    EXPECT_EQ(s["initialized"], true);
    EXPECT_EQ(s["onScreen"], nullptr);
    // The second id, because A fails by the settings.
    EXPECT_EQ(s["units"]["_inter"]["id"], "cv-test-inter-B");
    EXPECT_EQ(s["units"]["_rewarded"]["loaded"], true);
    EXPECT_EQ(s["units"]["_banner"]["view"], nullptr);
    d("call AdsManagerWrapper.ShowInterstitial");
    // Runs a frame between asking for the ad and reading the state.
    d("frames 1");
    s = d("adsim state");
    EXPECT_EQ(s["onScreen"]["kind"], "interstitial");
    EXPECT_EQ(s["onScreen"]["id"], "cv-test-inter-B");
    // The same command as in the refusal table, refused for another reason: an ad is on screen
    // now, but an interstitial pays no reward.
    EXPECT_NE(d.Error("adsim reward").find("has no reward"), std::string::npos);
    d("adsim close");
    EXPECT_EQ(d("adsim state")["onScreen"], nullptr);
}

// A plain start is enough, as the ids are handed over by the scene itself and no ad has to load.
// JSON arrays compare in order, so the order of the ids is checked too.
TEST(AdsCommands, TheStartUpSceneHandsEachUnitItsIdsFromTheSettings) {
    DriveSession d;
    d("start");
    EXPECT_EQ(d("get Interstitial.AdUnitID"),
              (json{"cv-test-inter-A", "cv-test-inter-B", "cv-test-inter-C"}));
    EXPECT_EQ(d("get Rewarded.AdUnitID"), (json{"cv-test-rewarded-A", "cv-test-rewarded-B"}));
    EXPECT_EQ(d("get RewardedInterstitial.AdUnitID"),
              (json{"cv-test-rewardinter-A", "cv-test-rewardinter-B"}));
    EXPECT_EQ(d("get AppOpen.AdUnitID"), (json{"cv-test-appopen-A", "cv-test-appopen-B"}));
    EXPECT_EQ(d("get AdsManagerWrapper._banner.AdUnitID"), (json{"cv-test-banner-A", "cv-test-banner-B"}));
    EXPECT_EQ(d("get AdsManagerWrapper._rectBanner.AdUnitID"), (json{"cv-test-rect-A", "cv-test-rect-B"}));
    // Compared with the unit's own list rather than a literal, tying the loader's first entry to
    // the interstitial.
    EXPECT_EQ(d("get AdsUnitLoader._model[0]"), d("get Interstitial.AdUnitID"));
    EXPECT_EQ(d("get UserConsent.policy"), "https://cashvanworks.example/privacy-policy");
    d("call UserConsent.PrivacyPolicy");
    // Braces around one string build a one-element array, so exactly one page was opened, the
    // policy read above.
    EXPECT_EQ(d("urls"), (json{"https://cashvanworks.example/privacy-policy"}));
}

// Calls Parse directly, without a session. A unit the text does not name ends with an empty list
// when the model began empty.
TEST(AdsUnitLoader, ReadsAnIdObjectAndRefusesAnythingElseWithTheReason) {
    cv::AdsUnitModel model;
    std::string err;
    ASSERT_TRUE(cv::AdsUnitLoader::Parse(R"({"_inter": ["a", "b"], "_appOpen": ["c"]})", model, err)) << err;
    EXPECT_EQ(model._inter, (Ids{"a", "b"}));
    EXPECT_EQ(model._appOpen, Ids{"c"});
    EXPECT_TRUE(model._rewarded.empty());

    struct Case {
        const char* text;
        const char* says;
    };
    // The fragments carry the path to the bad entry, with array positions from zero: in ["a", 3]
    // the number is at 1.
    const Case bad[] = {
        {"", "not a JSON object"},
        {"[\"a\"]", "not a JSON object"},
        {R"({"_popup": ["a"]})", "AdsIdsData/_popup: not an ad unit"},
        {R"({"_inter": "a"})", "AdsIdsData/_inter: expected an array"},
        {R"({"_banner": ["a", 3]})", "AdsIdsData/_banner/1: expected a non-empty id"},
        {R"({"_banner": [""]})", "AdsIdsData/_banner/0"},
    };
    for (const Case& c : bad) {
        // Every case gets a fresh copy of the filled model, so a partial write would show.
        // Clearing err stops the previous case's message from satisfying this one.
        cv::AdsUnitModel untouched = model;
        err.clear();
        EXPECT_FALSE(cv::AdsUnitLoader::Parse(c.text, untouched, err)) << c.text;
        EXPECT_NE(err.find(c.says), std::string::npos) << c.text << " -> " << err;
        EXPECT_EQ(untouched._inter, model._inter) << "a refused text changes nothing";
    }
}

// Drives the loader inside a running session: first a text it refuses, then a good one, with
// ReteriveAdIds called after each change because setting the text alone is not relied on to apply
// it.
TEST(AdsUnitLoader, ABadIdTextLeavesTheUnitsAsTheyAreAndSaysWhy) {
    DriveSession d;
    d("start");
    d("log");
    // A marker that is not among the settings' ids, so finding it afterwards shows that the
    // refused text neither cleared nor refilled the list.
    d("set Interstitial.AdUnitID [\"kept\"]");
    // Escaped once for C++ and once for the driver's quoted string; the field receives {"_inter":
    // 5}.
    d("set AdsUnitLoader.AdsIdsData \"{\\\"_inter\\\": 5}\"");
    d("call AdsUnitLoader.ReteriveAdIds");
    EXPECT_EQ(d("get Interstitial.AdUnitID"), (json{"kept"}));
    EXPECT_EQ(cv::testing::CountLog(d("log"), "TavrinAdsIdsData/_inter: expected an array of ids"), 1);
    d("set AdsUnitLoader.AdsIdsData \"{\\\"_inter\\\": [\\\"x-1\\\"]}\"");
    d("call AdsUnitLoader.ReteriveAdIds");
    EXPECT_EQ(d("get Interstitial.AdUnitID"), (json{"x-1"}));
    // The two rewarded ids from the start survive although the new text names only _inter.
    EXPECT_EQ(d("get Rewarded.AdUnitID").size(), 2u) << "units the text does not name keep their lists";
}

} // namespace
