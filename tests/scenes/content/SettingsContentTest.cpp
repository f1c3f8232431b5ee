// Settings: the shipped defaults, the user file that overrides them, and the errors of both.
#include "game/scenes/content/SettingsContent.h"
#include "game/scenes/content/ContentError.h"
#include "game/scenes/content/JsonCheck.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <unistd.h>

namespace cv::content {
namespace {

using nlohmann::json;

const std::string kDefaultsPath = std::string(CASHVAN_SOURCE_DIR) + "/content/settings.json";

// Read on the first call and kept for the later ones. If ReadFile throws, the static stays
// uninitialised, the calling test fails and the next call tries again.
const std::string& DefaultsText() {
    static const std::string text = JsonCheck::ReadFile(kDefaultsPath);
    return text;
}

// Lays a user text over the shipped defaults. The two file names are just labels for errors, which
// lets a test see which of the two texts was blamed.
SettingsContent WithUser(const std::string& user) {
    return SettingsContent::Parse(DefaultsText(), "settings.json", std::string_view(user), "user.json");
}

TEST(SettingsContent, DefaultsLoad) {
    const SettingsContent s = SettingsContent::Load(kDefaultsPath);
    for (auto unit : AdUnitIds::kUnitNames) {
        // ForUnit returns a pointer that may be null, so this must stop the test before the next
        // line dereferences it.
        ASSERT_NE(s.adUnits.ForUnit(unit), nullptr);
        EXPECT_FALSE(s.adUnits.ForUnit(unit)->empty()) << unit;
    }
    // Close to the real key _rewardInter but not equal to it: an unknown name gives null, not the
    // nearest list.
    EXPECT_EQ(s.adUnits.ForUnit("_rewardedInter"), nullptr);
    EXPECT_EQ(s.adUnits._inter.front(), "cv-test-inter-A");

    // Looks for one adapter of each kind anywhere in the list, so the order of the shipped
    // adapters does not matter.
    bool ready = false, notReady = false;
    for (const auto& a : s.adSimulator.adapters) {
        ready = ready || a.state == AdapterState::Ready;
        notReady = notReady || a.state == AdapterState::NotReady;
    }
    EXPECT_TRUE(ready && notReady) << "start-up should log both kinds of adapter line";

    EXPECT_EQ(s.analytics.dependencyStatus, "Available");
    EXPECT_FLOAT_EQ(s.analytics.delay, 0.2f);
    // The store page of a package is the prefix with the package name put straight after it, with
    // no separator added.
    EXPECT_EQ(s.StorePageFor("com.maker.game"), s.links.storePackagePrefix + "com.maker.game");
    // The prefixes have to pass as addresses on their own, before any package or developer id is
    // appended.
    for (const auto* a :
         {&s.links.storePage, &s.links.developerPage, &s.links.storePackagePrefix, &s.links.privacyPolicy,
          &s.links.storeWebAppPrefix, &s.links.storeWebDeveloperPrefix}) {
        EXPECT_TRUE(SettingsContent::IsAllowedAddress(*a)) << *a;
    }
}

// An id listed in the overrides follows its entry; any other id follows the default. Here
// "cv-new-id" is listed as ok and fills although the default is now fail, while "cv-anything-else"
// is not listed and fails.
TEST(SettingsContent, FillRulesUseOverridesThenTheDefault) {
    SettingsContent s = WithUser(R"({"ads": {"simulator": {"fill": {"default": "fail",
                                      "overrides": {"cv-new-id": "ok"}}}}})");
    EXPECT_FALSE(s.adSimulator.fillByDefault);
    EXPECT_TRUE(s.adSimulator.Fills("cv-new-id"));
    EXPECT_FALSE(s.adSimulator.Fills("cv-anything-else"));
    // The shipped override map is merged into, not replaced.
    EXPECT_FALSE(s.adSimulator.Fills("cv-test-inter-A"));
    // Two shipped entries and the new one make three; a replaced map would hold one.
    EXPECT_EQ(s.adSimulator.fillOverrides.size(), 3u);
}

TEST(SettingsContent, UserFileMergesObjectsAndReplacesArrays) {
    // Parsed without a user file, as the yardstick for the settings that the user text leaves
    // alone.
    const SettingsContent base = SettingsContent::Parse(DefaultsText(), "settings.json");
    const SettingsContent s = WithUser(R"({
        "ads": {"units": {"_inter": ["my-inter"]}, "simulator": {"loadLatency": {"banner": 2.5}}},
        "links": {"privacyPolicy": "https://example.org/privacy"}
    })");
    // The array is taken whole from the user file: its one id stands alone, with no shipped ids
    // before or after it.
    EXPECT_EQ(s.adUnits._inter, std::vector<std::string>{"my-inter"});
    EXPECT_EQ(s.adUnits._rewarded, base.adUnits._rewarded);
    EXPECT_EQ(s.testDeviceIds, base.testDeviceIds);
    // Merging goes down through nested objects, so changing the banner latency leaves the
    // interstitial one beside it at its default.
    EXPECT_FLOAT_EQ(s.adSimulator.loadLatency.banner, 2.5f);
    EXPECT_FLOAT_EQ(s.adSimulator.loadLatency.interstitial, base.adSimulator.loadLatency.interstitial);
    EXPECT_EQ(s.links.privacyPolicy, "https://example.org/privacy");
    EXPECT_EQ(s.links.storePage, base.links.storePage);

    // An empty array is a real value and clears the shipped devices. Ad unit lists differ: they
    // need at least one id, as the "empty id list" case below shows.
    const SettingsContent noDevices = WithUser(R"({"ads": {"testDeviceIds": []}})");
    EXPECT_TRUE(noDevices.testDeviceIds.empty());
    // Arrays of objects are replaced whole too. Adapters are not matched by className, so one
    // entry from the user leaves one adapter.
    const SettingsContent oneAdapter =
        WithUser(R"({"ads": {"simulator": {"adapters": [{"className": "Only", "state": "notready"}]}}})");
    ASSERT_EQ(oneAdapter.adSimulator.adapters.size(), 1u);
    EXPECT_EQ(oneAdapter.adSimulator.adapters[0].state, AdapterState::NotReady);
}

// The process id in the folder name keeps test programs running at the same time out of each
// other's files.
TEST(SettingsContent, LoadFromFilesWithAndWithoutUserFile) {
    auto dir = std::filesystem::temp_directory_path() / ("cashvan-settings-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto user = dir / "settings.json";

    // A missing user file is not an error: the defaults stand.
    EXPECT_EQ(SettingsContent::Load(kDefaultsPath, user.string()).analytics.dependencyStatus, "Available");
    // An empty path means that there is no user file at all, and it too leaves the defaults
    // standing.
    EXPECT_EQ(SettingsContent::Load(kDefaultsPath, "").analytics.dependencyStatus, "Available");

    // The unnamed stream is destroyed at the end of this statement, which writes out and closes
    // the file before Load reads it. A named stream would need its own scope or a call to close.
    std::ofstream(user) << R"({"analytics": {"simulator": {"dependencyStatus": "UnavailableMissing"}}})";
    const SettingsContent s = SettingsContent::Load(kDefaultsPath, user.string());
    EXPECT_EQ(s.analytics.dependencyStatus, "UnavailableMissing");
    // The user file names just the status, so the delay beside it in the defaults must survive.
    EXPECT_FLOAT_EQ(s.analytics.delay, 0.2f);

    std::ofstream(user, std::ios::trunc) << "{ \"links\": ";
    try {
        SettingsContent::Load(kDefaultsPath, user.string());
        FAIL() << "expected a ContentError";
    } catch (const ContentError& e) {
        EXPECT_EQ(e.File(), user.string());
        EXPECT_NE(std::string(e.what()).find("line 1"), std::string::npos) << e.what();
    }
    std::filesystem::remove_all(dir);
}

// One row of the table below: a label for the test, the user text, the exact pointer expected and
// a piece of the expected reason. An empty pointer stands for the whole document, as in the row
// whose text is an array.
struct UserCase {
    const char* name;
    const char* user;
    const char* pointer;
    const char* reason;
};

// Faults in the user file are reported against the user file.
const UserCase kUserCases[] = {
    {"script address", R"~({"links": {"privacyPolicy": "javascript:alert(1)"}})~", "/links/privacyPolicy",
     "expected an http, https or market address"},
    {"file address", R"({"links": {"storePage": "file:///etc/passwd"}})", "/links/storePage",
     "http, https or market"},
    {"address with a blank", R"({"links": {"developerPage": "https://store.example/dev id"}})",
     "/links/developerPage", "without blanks"},
    {"store web page as a market address", R"({"links": {"storeWebAppPrefix": "market://details?id="}})",
     "/links/storeWebAppPrefix", "expected an https address"},
    {"store web page over plain http",
     R"({"links": {"storeWebDeveloperPrefix": "http://a.example/dev?id="}})",
     "/links/storeWebDeveloperPrefix", "expected an https address"},
    {"empty id list", R"({"ads": {"units": {"_appOpen": []}}})", "/ads/units/_appOpen",
     "expected an array of at least 1 items, found 0"},
    {"id list as a string", R"({"ads": {"units": {"_banner": "cv-one"}}})", "/ads/units/_banner",
     "expected an array"},
    {"unknown unit", R"({"ads": {"units": {"_video": ["x"]}}})", "/ads/units/_video",
     "unknown field \"_video\""},
    {"null value", R"({"ads": {"simulator": {"startLatency": null}}})", "/ads/simulator/startLatency",
     "null cannot override a setting"},
    {"adapter without a state", R"({"ads": {"simulator": {"adapters": [{"className": "A"}]}}})",
     "/ads/simulator/adapters/0/state", "missing required field \"state\""},
    {"unknown adapter state", R"({"ads": {"simulator": {"adapters": [{"className": "A", "state": "up"}]}}})",
     "/ads/simulator/adapters/0/state", "expected one of \"ready\", \"notready\", \"other\""},
    {"fill neither ok nor fail", R"({"ads": {"simulator": {"fill": {"overrides": {"cv-x": "maybe"}}}}})",
     "/ads/simulator/fill/overrides/cv-x", "expected one of \"ok\", \"fail\""},
    {"negative latency", R"({"ads": {"simulator": {"loadLatency": {"rewarded": -1}}}})",
     "/ads/simulator/loadLatency/rewarded", "expected a number from 0 to 600"},
    {"unknown dependency status", R"({"analytics": {"simulator": {"dependencyStatus": "Ready"}}})",
     "/analytics/simulator/dependencyStatus", "\"UnavailableOther\""},
    {"object replaced by a number", R"({"links": 5})", "/links", "expected an object, found the number 5"},
    {"whole file an array", R"([1])", "", "expected an object"},
};

class SettingsUserErrors : public ::testing::TestWithParam<UserCase> {};

// The defaults are sound here, so the fault can come only from the user text. The merged result is
// what gets checked, yet the error has to name the file that brought the bad value in.
TEST_P(SettingsUserErrors, BlameTheUserFile) {
    const UserCase& c = GetParam();
    try {
        WithUser(c.user);
        FAIL() << c.name << ": loaded without an error";
    } catch (const ContentError& e) {
        EXPECT_EQ(e.File(), "user.json") << e.what();
        EXPECT_EQ(e.Pointer(), c.pointer) << e.what();
        EXPECT_NE(e.Reason().find(c.reason), std::string::npos) << e.what();
    }
}

// GoogleTest accepts only letters, digits and underscores in these names, so "script address"
// becomes "script_address". Two labels that differ just in punctuation would collide, and names
// within a suite must be unique.
INSTANTIATE_TEST_SUITE_P(Table, SettingsUserErrors, ::testing::ValuesIn(kUserCases), [](const auto& info) {
    std::string n;
    // The cast matters because isalnum is undefined for a negative char other than EOF.
    for (const char* p = info.param.name; *p; ++p)
        n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return n;
});

// Faults that the user file did not bring in are the defaults' own.
TEST(SettingsContent, FaultsInTheDefaultsBlameTheDefaults) {
    json d = json::parse(DefaultsText());
    // The user text below does bring a links object, but one without privacyPolicy. Touching the
    // same object must not shift the blame: the missing field is still the defaults' fault.
    d["links"].erase("privacyPolicy");
    try {
        SettingsContent::Parse(d.dump(), "settings.json",
                               std::string_view(R"({"links": {"storePage": "https://a.example/"}})"),
                               "user.json");
        FAIL() << "expected a ContentError";
    } catch (const ContentError& e) {
        EXPECT_EQ(e.File(), "settings.json");
        EXPECT_EQ(e.Pointer(), "/links/privacyPolicy");
    }
    // Parsed afresh so that the field erased above is back and the empty unit list is the one
    // fault left.
    d = json::parse(DefaultsText());
    d["ads"]["units"]["_rewardInter"] = json::array();
    EXPECT_THROW(SettingsContent::Parse(d.dump(), "settings.json"), ContentError);
}

TEST(SettingsContent, AllowedAddresses) {
    struct {
        const char* address;
        bool allowed;
    } cases[] = {
        {"https://store.example/apps/details?id=com.a.b", true},
        {"http://example.org", true},
        {"market://details?id=com.a.b", true},
        {"https://", false},
        {"https:///path", false},
        {"https://user@evil.example/", false},
        {"market://", false},
        {"ftp://example.org/", false},
        {"HTTPS://example.org/", false},
        {"intent://scan/#Intent;end", false},
        {"javascript:alert(1)", false},
        {"https://example.org/a b", false},
        {"https://example.org/\n", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SettingsContent::IsAllowedAddress(c.address), c.allowed) << c.address;
}

} // namespace
} // namespace cv::content
