// The analytics start-up end to end: the dependency check, the events it lets through, the events file, and
// the simulators configured from the settings file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/ads/AdsDrive.h"

using cv::testing::CallsOf;
using cv::testing::CountLog;
using cv::testing::DriveSession;
using nlohmann::json;

namespace {

// Gives each test a scratch directory of its own. The tests declare it before the `DriveSession`,
// so it is destroyed after the session and the directory is still there while the session shuts
// down.
class AnalyticsDataDir {
  public:
    AnalyticsDataDir() {
        // `mkdtemp` overwrites the six X characters in place, so it needs this writable string
        // rather than a temporary path. If it fails, `path_` stays empty.
        std::string tmpl = (std::filesystem::temp_directory_path() / "cashvan-analytics-XXXXXX").string();
        if (char* d = mkdtemp(tmpl.data())) path_ = d;
    }
    ~AnalyticsDataDir() {
        // The `error_code` overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::string& Path() const { return path_; }
    // A file that cannot be opened reads as an empty string, the same as an empty file.
    std::string Read(const std::string& name) const {
        std::ifstream in(path_ + "/" + name);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    std::string Write(const std::string& name, const std::string& text) const {
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the path is handed back.
        std::ofstream(path_ + "/" + name) << text;
        return path_ + "/" + name;
    }

  private:
    std::string path_;
};

// Matches by prefix, since `rfind(..., 0) == 0` can only succeed at position 0. Failures therefore
// count whatever status follows, whereas `CountLog` needs the whole line.
int CountFailureLines(const json& log) {
    int n = 0;
    for (const auto& l : log)
        if (l["text"].get<std::string>().rfind("Could not resolve all Firebase dependencies: ", 0) == 0) {
            EXPECT_EQ(l["level"], "error");
            ++n;
        }
    return n;
}

TEST(AnalyticsStartup, EventsBeforeTheCheckAreLostAndLaterOnesAreSentAndWritten) {
    AnalyticsDataDir dir;
    cv::DriverOptions o;
    o.dataDir = dir.Path();
    DriveSession d(o);
    d("start");
    d("call FireBaseInitialization.LogEvent \"kzt_level_0_failed\"");
    // Six frames are about 0.1 s, half of the check's time, so the next event is logged while the
    // check is still pending.
    d("frames 6"); // the check takes 0.2 s of real time from the object's start
    EXPECT_EQ(d("get FireBaseInitialization.firebaseInitialized"), false);
    d("call FireBaseInitialization.LogEvent \"kzt_level_0_failed\"");
    EXPECT_EQ(d("events"), json::array());

    // About 0.4 s in total, past the 0.2 s.
    d("seconds 0.3");
    EXPECT_EQ(d("get FireBaseInitialization.firebaseInitialized"), true);
    EXPECT_EQ(d("get FireBaseInitialization.dependencyStatus"), "Available");
    d("call FireBaseInitialization.LogEvent \"kzt_level_0_completed\"");
    EXPECT_EQ(d("events"), (json{"kzt_level_0_completed"}));
    EXPECT_EQ(d("events"), json::array()) << "names since the last take";

    std::istringstream lines(dir.Read("analytics.jsonl"));
    std::string line;
    std::vector<json> written;
    while (std::getline(lines, line))
        written.push_back(json::parse(line));
    // Three events were logged by now; the two early ones must be missing from the file as well as
    // from `events`.
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0]["name"], "kzt_level_0_completed");
    // The start-up object outlives later scenes.
    d("load 1");
    d("call FireBaseInitialization.LogEvent \"kzt_level_1_completed\"");
    EXPECT_EQ(d("events"), (json{"kzt_level_1_completed"}));
}

TEST(AnalyticsStartup, AFailedCheckWritesOneErrorLineAndNothingIsEverSent) {
    AnalyticsDataDir dir;
    cv::DriverOptions o;
    o.dataDir = dir.Path();
    DriveSession d(o);
    // Reading the log also empties it, so lines from before this start are not counted below.
    d("log");
    d("start");
    // No frame has run since `start`, so the outcome can still be changed before the check ends.
    d("analyticsim fail");
    d("seconds 1");
    // Kept in a variable because both counts need the same lines and a second read would not
    // return them.
    json log = d("log");
    EXPECT_EQ(CountFailureLines(log), 1);
    EXPECT_EQ(CountLog(log, "Could not resolve all Firebase dependencies: UnavailableMissing"), 1);
    EXPECT_EQ(d("get FireBaseInitialization.dependencyStatus"), "UnavailableMissing");
    for (const char* level : {"kzt_level_0_completed", "kzt_level_0_failed"})
        d(std::string("call FireBaseInitialization.LogEvent \"") + level + "\"");
    d("seconds 5");
    EXPECT_EQ(d("events"), json::array());
    // This read covers only the lines since the previous one, so zero means that neither the two
    // events nor the 5 s wait added a failure.
    EXPECT_EQ(CountFailureLines(d("log")), 0) << "there is no second attempt";
    EXPECT_FALSE(std::filesystem::exists(dir.Path() + "/analytics.jsonl"));
}

TEST(AnalyticsStartup, TheSettingsFileConfiguresBothSimulators) {
    AnalyticsDataDir dir;
    cv::DriverOptions o;
    // The file has to exist before the session is built from these options.
    o.settingsFile = dir.Write("settings.json", R"({
        "ads": {"simulator": {"startLatency": 1.0, "fill": {"default": "fail", "overrides": {"cv-test-rewarded-B": "ok"}},
                              "adapters": [{"className": "Only.Adapter", "state": "notready"}]}},
        "analytics": {"simulator": {"dependencyStatus": "UnavailableUpdating", "delay": 0.5}}
    })");
    DriveSession d(o);
    d("log");
    d("setpref isUserConsent int 1");
    d("start");
    d("set /StartupCanvas.active false");
    // The two delays are told apart by stepping around them: 0.45 s is short of the 0.5 s check,
    // and 0.55 s is past it while the 1 s ad start is still pending.
    d("seconds 0.45");
    EXPECT_EQ(CountFailureLines(d("log")), 0);
    EXPECT_EQ(d("get AdsManagerWrapper.InitSucceded"), false);
    d("seconds 0.1");
    EXPECT_EQ(CountLog(d("log"), "Could not resolve all Firebase dependencies: UnavailableUpdating"), 1);

    // 0.95 s in total, just short of the start latency of 1.0 s; the next step reaches 1.05 s.
    d("seconds 0.4");
    EXPECT_TRUE(CallsOf(d("ads"), "load").empty()) << "the start takes a second";
    d("seconds 0.1");
    EXPECT_EQ(CountLog(d("log"), "Adapter: Only.Adapter not ready."), 1);
    d("seconds 3");
    // Fill fails by default and only the overridden id succeeds. Rewarded therefore settles on
    // that id, while the interstitial runs out of ids, keeps no view and stops loading.
    EXPECT_EQ(d("get Rewarded.AdView"), "cv-test-rewarded-B");
    EXPECT_EQ(d("get Interstitial.AdView"), nullptr);
    EXPECT_EQ(d("get Interstitial.AdLoading"), false);
}

} // namespace
