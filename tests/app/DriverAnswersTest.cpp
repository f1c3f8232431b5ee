// What `cashvan drive` answers must be true and bounded: a write the store refused is not acknowledged,
// extra words are refused rather than ignored, waits have a bound that the error states, and an error quotes
// only so much of what it was given.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "engine/core/Registry.h"
#include "engine/core/Scene.h"
#include "tests/app/TempFolder.h"
#include "tests/support/DriveSession.h"

using cv::testing::DriveSession;
using cv::testing::TempFolder;
using nlohmann::json;

namespace {

constexpr int kAnswersScene = 88;

class AnswerProbe : public cv::Behaviour {
  public:
    int count = 0;
    std::string label = "probe";
};

} // namespace

CV_REGISTER_CLASS(AnswerProbe) {
    r.Field("count", &AnswerProbe::count).Field("label", &AnswerProbe::label);
}

namespace {

const bool kAnswersSceneRegistered = [] {
    cv::Engine::RegisterSceneBuilder(
        kAnswersScene, "answers", [](cv::Scene& s) { s.CreateObject("Probe")->AddComponent<AnswerProbe>(); });
    return true;
}();

// On a full disk (a file-size limit of one byte in a child process, so that no write fits), a setpref is
// answered ok:false with the store's reason, the old value stays, and the player is told once, on screen.
TEST(DriverAnswers, AWriteTheStoreRefusesIsNotAcknowledged) {
    TempFolder dir("fulldisk");
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        close(fds[0]);
        signal(SIGXFSZ, SIG_IGN);
        json out = json::array();
        {
            cv::DriverOptions o;
            o.dataDir = dir.Str();
            cv::Driver d(o);
            auto say = [&](const std::string& line) { out.push_back(json::parse(d.Handle(line))); };
            say("setpref AllCash int 5000");
            rlimit lim{1, 1};
            setrlimit(RLIMIT_FSIZE, &lim);
            say("setpref AllCash int 10000");
            say("setpref music float 0.5");
            say("pref AllCash");
            say("frames 1");
            say("get /SaveNotice/Message/Text.Text.text");
            say("get /SaveNotice.active");
            say("setpref AllCash int 20000"); // a second failure: still refused, no second notice
            say("frames 1");
            say("find SaveNotice");
        }
        std::string text = out.dump();
        if (write(fds[1], text.data(), text.size()) != ssize_t(text.size())) _exit(2);
        _exit(0);
    }
    close(fds[1]);
    std::string text;
    char buf[4096];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;)
        text.append(buf, size_t(n));
    close(fds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    json a = json::parse(text);
    ASSERT_EQ(a.size(), 10u) << a.dump();
    EXPECT_EQ(a[0]["ok"], true);
    const std::string prefix = "the value was not saved: ";
    const std::string first = a[1].value("error", "");
    ASSERT_EQ(first.rfind(prefix, 0), 0u) << first;
    const std::string reason = first.substr(prefix.size());
    EXPECT_FALSE(reason.empty());
    for (int i : {1, 2, 7}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(a[i]["ok"], false) << a[i].dump();
        EXPECT_EQ(a[i].value("error", ""), prefix + reason);
    }
    EXPECT_EQ(a[3]["value"], (json{{"int", 5000}})) << "the old value stays";
    EXPECT_EQ(a[5]["value"], "progress cannot be saved: " + reason);
    EXPECT_EQ(a[6]["value"], true);
    EXPECT_EQ(a[9]["value"], (json{"/SaveNotice"})) << "one notice, however many writes fail";
}

// A store that works shows no notice.
TEST(DriverAnswers, AWorkingStoreShowsNoNotice) {
    DriveSession d;
    d("setpref AllCash int 5000");
    d("frames 2");
    EXPECT_EQ(d("find SaveNotice"), json::array());
}

// A command with words beyond its own is refused, and nothing happens: `setpref k int 5 junk` used to be
// stored while other commands refused such lines.
TEST(DriverAnswers, ExtraWordsAreRefusedEverywhere) {
    DriveSession d;
    d("load " + std::to_string(kAnswersScene));
    const char* lines[] = {
        "setpref k int 5 junk",
        "setpref k float 0.5 junk",
        "pref k junk",
        "prefs junk",
        "frames 1 2",
        "seconds 1 junk",
        "until Scene.index == 0 1 junk",
        "get AnswerProbe.count junk",
        "load 88 junk",
        "start now",
        "log junk",
        "urls junk",
        "quitrequested junk",
        "pause junk",
        "resume junk",
        "quit now",
        "tilt 0 0 1 junk",
        "pointer up junk",
        "adsim init junk",
        "events junk",
        "ads junk",
        "analyticsim ok junk",
    };
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        EXPECT_FALSE(d.Error(line).empty());
    }
    EXPECT_EQ(d.Error("setpref k int 5 junk"),
              "usage: setpref KEY int V | setpref KEY float V (unexpected 'junk')");
    EXPECT_FALSE(d.driver().Finished()) << "quit with extra words does not end the session";
    EXPECT_EQ(d("pref k"), json(nullptr));
    EXPECT_EQ(d("get Time.time"), 0);
    EXPECT_EQ(d("get Scene.index"), kAnswersScene);
    EXPECT_EQ(d("get Time.unscaledTime"), 0);
}

// Every wait runs at most a million frames (4.6 hours of game at 60 fps); a longer one is refused with that
// bound instead of running practically for ever.
TEST(DriverAnswers, WaitsAreBoundedAndTheErrorSaysTheBound) {
    DriveSession d;
    struct Case {
        const char* line;
        const char* bound;
    } cases[] = {
        {"frames 1000001", "at most 1000000"},
        {"frames 9223372036854775807", "at most 1000000"},
        {"seconds 1e13", "at most 16666.7 seconds (1000000 frames at 60 fps)"},
        {"seconds 16667", "at most 16666.7 seconds"},
        {"until Scene.index == 5 1e13", "at most 16666.7 seconds"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::string e = d.Error(c.line);
        EXPECT_NE(e.find(c.bound), std::string::npos) << e;
    }
    EXPECT_EQ(d("frames 0")["frame"], 0);
    EXPECT_EQ(d("seconds 0.05")["frame"], 3);
}

// An error quotes at most ~200 bytes of its input: a 1 MB word gave a 1 MB error, a 10 MB tap path 20 MB.
TEST(DriverAnswers, ErrorsQuoteAtMostAFewHundredBytesOfInput) {
    DriveSession d;
    d("load " + std::to_string(kAnswersScene));
    const std::string mb(1 << 20, 'x');
    const std::string lines[] = {
        mb,
        "frames " + mb,
        "seconds 1" + mb,
        "load " + std::string(1 << 20, '7'),
        "get " + mb,
        "get AnswerProbe." + mb,
        "get /Probe/" + mb,
        "get AnswerProbe.count[" + mb + "]",
        "set AnswerProbe.count " + mb,
        "call AnswerProbe." + mb,
        "until AnswerProbe.count " + mb + " 1",
        "until AnswerProbe.count == " + mb,
        "setpref k " + mb + " 1",
        "setpref k int " + mb,
        "pointer " + mb,
        "axis Horizontal " + mb,
        "button Fire " + mb,
        "adsim " + mb,
        "adsim fill " + mb + " id ok",
        "adsim default " + mb,
        "tap /" + std::string(10 << 20, 'p'),
        "tap AnswerProbe" + mb,
    };
    for (const std::string& line : lines) {
        SCOPED_TRACE(line.substr(0, 30));
        std::string answer = d.driver().Handle(line);
        EXPECT_LT(answer.size(), 800u) << answer.substr(0, 300);
        json a = json::parse(answer);
        EXPECT_EQ(a["ok"], false);
        EXPECT_NE(a.value("error", "").find("bytes in all"), std::string::npos) << answer.substr(0, 300);
    }
    EXPECT_EQ(d("get AnswerProbe.count"), 0);
}

} // namespace
