/*
 * Text commands go through a DriveSession to the engine, and the JSON answers are compared with
 * expected values. Commands that must fail go through Error, which yields the message instead.
 * Registering Probe and building scene 90 happen during static initialisation, before a test runs,
 * so `load 90` finds them. Each test opens its own session, but Probe::Shared belongs to the whole
 * process. The last test runs the built binary through a shell instead.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>

#include "engine/core/Registry.h"
#include "engine/core/Scene.h"
#include "engine/store/PrefsStore.h"
#include "tests/support/DriveSession.h"

using cv::testing::DriveSession;
using nlohmann::json;

namespace {
// A small script class of the tests' own, to reach fields, statics and operations through paths.
class Probe : public cv::Behaviour {
public:
    int count = 0;
    float speed = 1.5f;
    std::vector<int> list{1, 2, 3};
    cv::GameObject* other = nullptr;
    static int Shared;
    void Bump(int by) { count += by; }
    int Twice(int v) const { return v * 2; }
    // Gives the tests a frame counter: `until Probe.ticks >= 30` is met after 30 updates.
    void Update() override { ++ticks; }
    int ticks = 0;
};
int Probe::Shared = 7;
} // namespace

CV_REGISTER_CLASS(Probe) {
    // The strings here are the names that command paths use, so renaming one breaks the commands
    // below.
    r.Field("count", &Probe::count).Field("speed", &Probe::speed).Field("list", &Probe::list);
    r.Field("other", &Probe::other).Field("ticks", &Probe::ticks);
    r.Static("Shared", &Probe::Shared);
    r.Op("Bump", &Probe::Bump).Op("Twice", &Probe::Twice);
    // A static outlives the scene and the session, so the registry gets a function that restores
    // it. The 7 must match the initial value above, which the path test expects before it writes
    // 9.
    r.ResetStatics([] { Probe::Shared = 7; });
}

namespace {
// The constant exists so that its initialiser runs the registration at start-up; its value carries
// nothing.
const bool kProbeScene = [] {
    cv::Engine::RegisterSceneBuilder(90, "probe", [](cv::Scene& s) {
        auto* root = s.CreateObject("Root");
        auto* a = s.CreateObject("A", root);
        auto* b = s.CreateObject("B", root);
        // B starts switched off so that the tests can read an inactive object through `Probe#1`
        // and later activate it by path.
        b->SetActive(false);
        a->AddComponent<Probe>();
        b->AddComponent<Probe>()->other = a;
    });
    return true;
}();
} // namespace

TEST(Driver, IssueSessionAnswersWithProtocolValues) {
    DriveSession d;
    EXPECT_EQ(d("load 3"), (json{{"scene", 3}}));
    json f = d("frames 10");
    EXPECT_EQ(f["frame"], 10);
    EXPECT_EQ(f["scene"], 3);
    // Ten frames at a fixed 60 per second make 1/6 s, whatever time the test itself takes.
    EXPECT_NEAR(f["realtime"].get<double>(), 10.0 / 60, 1e-9);
    // The level opens paused on its objective, so game time stands after the first frame.
    EXPECT_EQ(d("get Time.time"), f["time"]);
    EXPECT_LT(f["time"].get<double>(), f["realtime"].get<double>());
    EXPECT_TRUE(d("setpref level3 int 1").is_null());
    EXPECT_EQ(d("pref level3"), (json{{"int", 1}}));
    EXPECT_NE(d.Error("get Nope.x").find("Nope"), std::string::npos);
    // The session goes on after an error.
    EXPECT_EQ(d("get Scene.index"), 3);
}

TEST(Driver, PathsReachFieldsStaticsArraysObjectsAndOperations) {
    DriveSession d;
    d("load 90");
    EXPECT_EQ(d("get Probe.count"), 0);
    // Instances count from 0: a plain `Probe` is the one on A, `Probe#1` the one on B, even though
    // B is inactive.
    EXPECT_EQ(d("get Probe#1.gameObject"), (json{{"name", "B"}, {"active", false}}));
    EXPECT_EQ(d("get Probe#1.other.name"), "A");
    EXPECT_EQ(d("get Probe.Shared"), 7);
    d("set Probe.Shared 9");
    EXPECT_EQ(d("get Probe.Shared"), 9);
    EXPECT_EQ(d("get Probe.list[2]"), 3);
    EXPECT_EQ(d("get Probe.list.length"), 3);
    d("set Probe.list[0] 5");
    EXPECT_EQ(d("get Probe.list"), (json{5, 2, 3}));
    EXPECT_FLOAT_EQ(d("get Probe.speed").get<float>(), 1.5f);
    EXPECT_EQ(d("call Probe.Twice 21"), 42);
    d("call Probe.Bump 2");
    EXPECT_EQ(d("get Probe.count"), 2);
    EXPECT_EQ(d("get /Root.childCount"), 2);
    // Bump went through the bare name, so finding the 2 under /Root/A shows that both paths lead
    // to the same component.
    EXPECT_EQ(d("get /Root/A.Probe.count"), 2);
    EXPECT_EQ(d("get /Root.child[1].name"), "B");
    d("set /Root/B.active true");
    EXPECT_EQ(d("get /Root/B.activeInHierarchy"), true);
    d("set Probe#1.other /Root/B");
    EXPECT_EQ(d("get Probe#1.other.name"), "B");
    d("set /Root/A.localPosition [1,2,3]");
    // World and local position agree here because Root adds no offset of its own.
    EXPECT_EQ(d("get /Root/A.position"), (json{1, 2, 3}));
    EXPECT_EQ(d("find A"), (json{"/Root/A"}));
    d("set Time.timeScale 0.5");
    EXPECT_EQ(d("get Time.timeScale"), 0.5);
    EXPECT_NE(d.Error("set Time.time 3").find("timeScale"), std::string::npos);
}

TEST(Driver, BadCommandsAreRefusedWithoutChangingState) {
    DriveSession d;
    d("load 90");
    // Each fragment is a piece of the message for that particular mistake, so a command refused
    // for another reason fails the test.
    struct Case {
        const char* line;
        const char* fragment;
    } cases[] = {
        {"frames x", "whole number"},      {"load 77", "no scene"},
        {"set Probe.count \"a\"", "integer"}, {"call Probe.Bump", "number of arguments"},
        {"get Probe#5.count", "instance"}, {"get Probe.nothing", "no member"},
        {"until Probe.count ~ 3", "operator"}, {"setpref k str 1", "int or float"},
        {"get Probe.list[9]", "outside"},  {"bogus", "unknown command"},
    };
    for (auto& c : cases) {
        std::string e = d.Error(c.line);
        EXPECT_NE(e.find(c.fragment), std::string::npos) << c.line << " -> " << e;
    }
    EXPECT_EQ(d("get Probe.count"), 0);
    // Still zero, so neither `frames x` nor the malformed `until` ran a frame before being
    // refused.
    EXPECT_EQ(d("get Time.time"), 0);
}

// A number is written only where the field can hold it; at the edges of int and float it still can.
TEST(Driver, NumbersAreCheckedAgainstTheFieldTheyAreWrittenTo) {
    DriveSession d;
    d("load 90");
    // The int cases are the exact limits, -2^31 and 2^31 - 1, and 7.0 passes because it is whole.
    // 18446744073709551615 is 2^64 - 1, too big for int64 but well inside float's range.
    struct Accepted {
        const char* line;
        const char* path;
        const char* answer; // as JSON text
    } accepted[] = {
        {"set Probe.count 2147483647", "Probe.count", "2147483647"},
        {"set Probe.count -2147483648", "Probe.count", "-2147483648"},
        {"set Probe.count 7.0", "Probe.count", "7"},
        {"set Probe.speed 3.4028235e38", "Probe.speed", "3.4028235e38"},
        {"set Probe.speed -3.4028235e38", "Probe.speed", "-3.4028235e38"},
        {"set Probe.speed 18446744073709551615", "Probe.speed", "1.8446744e19"},
        {"set Probe.list [2147483647,-1,0]", "Probe.list", "[2147483647,-1,0]"},
        {"set Time.timeScale 3e38", "Time.timeScale", "3e38"},
    };
    for (const Accepted& c : accepted) {
        SCOPED_TRACE(c.line);
        d(c.line);
        // The comparison is exact, on doubles: a float must be answered in its short decimal form,
        // since 3.4028235e38 widened from float would differ in later digits.
        EXPECT_EQ(d(std::string("get ") + c.path), json::parse(c.answer));
    }
    // Ordinary values replace the extremes before the snapshot, so a clamped write would show up
    // as a change.
    d("set Probe.count 5");
    d("set Probe.speed 2.5");
    d("set Time.timeScale 1");
    const char* state[] = {"get Probe.count",      "get Probe.speed", "get Probe.list", "get Time.timeScale",
                           "get /Root/A.position", "get Scene.index", "pref big"};
    json before = json::array();
    for (const char* q : state)
        before.push_back(d(q));
    // The int cases lie one past each limit or are not whole. In `[1,3000000000]` only the second
    // element is bad, so a write made element by element would leave a 1 behind in the list.
    const char* refused[] = {
        "set Probe.count 2147483648",
        "set Probe.count -2147483649",
        "set Probe.count 2.5",
        "set Probe.count -1e19",
        "set Probe.speed 3.5e38",
        "set Probe.speed -1e39",
        "set Probe.list [1,3000000000]",
        "set /Root/A.localPosition [0,1e300,0]",
        "set /Root/A.euler [0,0,-1e39]",
        "set Time.timeScale 1e39",
        "setpref big float 1e39",
        "load 4294967386", // 2^32 + 90, a real scene once narrowed
        "seconds 2e13",
        "until Probe.ticks == -1 1e14",
    };
    for (const char* line : refused)
        EXPECT_FALSE(d.Error(line).empty()) << line;
    json after = json::array();
    for (const char* q : state)
        after.push_back(d(q));
    EXPECT_EQ(after, before);
    // Asking for zero frames reads the counter without advancing it: the refused `seconds` and
    // `until` ran nothing.
    EXPECT_EQ(d("frames 0")["frame"], 0);
}

// Infinity and NaN may be stored by the game itself (or through the registry, as today); JSON cannot
// express them, so they read as null instead of breaking the answer.
TEST(Driver, NonFiniteNumbersReadAsNull) {
    DriveSession d;
    d("load 90");
    // The component is fetched directly because the value has to be stored without passing through
    // a driver command.
    Probe* probe = d.engine().ActiveScene()->FindPath("/Root/A")->GetComponent<Probe>();
    ASSERT_NE(probe, nullptr);
    for (double v : {HUGE_VAL, -HUGE_VAL, std::nan("")}) {
        SCOPED_TRACE(v);
        std::string err;
        ASSERT_TRUE(cv::Registry::Set(*probe, "speed", cv::Value(v), &err)) << err;
        // Parentheses matter: `json{nullptr}` would be an array holding null.
        EXPECT_EQ(d("get Probe.speed"), json(nullptr));
        d.engine().Prefs().SetFloat("odd", float(v));
        EXPECT_EQ(d("pref odd"), (json{{"float", nullptr}}));
        EXPECT_EQ(d("prefs")["odd"], (json{{"float", nullptr}}));
    }
}

// Arguments are turned into values recursively: nesting is bounded where the driver can still answer.
TEST(Driver, ArgumentNestingIsBounded) {
    // Builds brackets only: nested(3) is `[[[]]]`, three arrays of which the innermost is empty.
    auto nested = [](int depth) { return json::parse(std::string(depth, '[') + std::string(depth, ']')); };
    cv::Value v = cv::PathResolver::FromJson(nested(cv::PathResolver::kMaxValueDepth));
    int depth = 0;
    // Follows the first element down, counting each array. The break must come before the loop's
    // step, which would otherwise index into the empty innermost array.
    for (const cv::Value* cur = &v; cur->IsArray(); cur = &cur->AsArray()[0]) {
        ++depth;
        if (cur->AsArray().empty()) break;
    }
    EXPECT_EQ(depth, cv::PathResolver::kMaxValueDepth);
    EXPECT_THROW(cv::PathResolver::FromJson(nested(cv::PathResolver::kMaxValueDepth + 1)), cv::PathError);
    // A whole number beyond int64 stays a number rather than wrapping to a negative integer.
    cv::Value big = cv::PathResolver::FromJson(json::parse("18446744073709551615"));
    EXPECT_FALSE(big.IsInt());
    // The nearest double to 2^64 - 1 is 2^64, and the literal rounds the same way.
    EXPECT_DOUBLE_EQ(big.AsNumber(), 18446744073709551615.0);
}

TEST(Driver, UntilRunsFramesUntilTheConditionHolds) {
    DriveSession d;
    d("load 90");
    // The last argument is a limit in game seconds: 30 ticks need 0.5 s, well within 5.
    json a = d("until Probe.ticks >= 30 5");
    EXPECT_TRUE(a["met"].get<bool>());
    EXPECT_EQ(d("get Probe.ticks"), 30);
    // ticks never becomes -1, so this runs out its 0.5 s, which is the 30 frames checked below.
    json b = d("until Probe.ticks == -1 0.5");
    EXPECT_FALSE(b["met"].get<bool>());
    EXPECT_EQ(b["frame"], a["frame"].get<int>() + 30);
}

TEST(Driver, BinaryPrintsOnlyAnswersOnStandardOutput) {
    std::string cmd = std::string(CASHVAN_BINARY) + " drive > out.txt 2> err.txt";
    FILE* p = popen(cmd.c_str(), "w");
    ASSERT_NE(p, nullptr);
    // The comment and the blank line get no answer, while the failing `get` still gets one.
    fputs("load 3\nframes 3\n# comment\n\nget Nope.x\nquit\nframes 1\n", p);
    // pclose waits for the process to end, so out.txt is complete before it is read. The status is
    // 0 although one command failed.
    ASSERT_EQ(pclose(p), 0);
    std::ifstream out("out.txt");
    std::string line;
    int n = 0;
    while (std::getline(out, line)) {
        // parse throws on anything that is not JSON, so a stray log line on standard output fails
        // the test.
        json j = json::parse(line);
        EXPECT_TRUE(j.contains("ok"));
        ++n;
    }
    EXPECT_EQ(n, 4); // load, frames, get, quit; nothing after quit
    std::remove("out.txt");
    std::remove("err.txt");
}
