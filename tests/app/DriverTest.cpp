#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "engine/core/Registry.h"
#include "engine/core/Scene.h"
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
    void Update() override { ++ticks; }
    int ticks = 0;
};
int Probe::Shared = 7;
} // namespace

CV_REGISTER_CLASS(Probe) {
    r.Field("count", &Probe::count).Field("speed", &Probe::speed).Field("list", &Probe::list);
    r.Field("other", &Probe::other).Field("ticks", &Probe::ticks);
    r.Static("Shared", &Probe::Shared);
    r.Op("Bump", &Probe::Bump).Op("Twice", &Probe::Twice);
    r.ResetStatics([] { Probe::Shared = 7; });
}

namespace {
const bool kProbeScene = [] {
    cv::Engine::RegisterSceneBuilder(90, "probe", [](cv::Scene& s) {
        auto* root = s.CreateObject("Root");
        auto* a = s.CreateObject("A", root);
        auto* b = s.CreateObject("B", root);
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
    EXPECT_EQ(d("get /Root/A.Probe.count"), 2);
    EXPECT_EQ(d("get /Root.child[1].name"), "B");
    d("set /Root/B.active true");
    EXPECT_EQ(d("get /Root/B.activeInHierarchy"), true);
    d("set Probe#1.other /Root/B");
    EXPECT_EQ(d("get Probe#1.other.name"), "B");
    d("set /Root/A.localPosition [1,2,3]");
    EXPECT_EQ(d("get /Root/A.position"), (json{1, 2, 3}));
    EXPECT_EQ(d("find A"), (json{"/Root/A"}));
    d("set Time.timeScale 0.5");
    EXPECT_EQ(d("get Time.timeScale"), 0.5);
    EXPECT_NE(d.Error("set Time.time 3").find("timeScale"), std::string::npos);
}

TEST(Driver, BadCommandsAreRefusedWithoutChangingState) {
    DriveSession d;
    d("load 90");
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
    EXPECT_EQ(d("get Time.time"), 0);
}

TEST(Driver, UntilRunsFramesUntilTheConditionHolds) {
    DriveSession d;
    d("load 90");
    json a = d("until Probe.ticks >= 30 5");
    EXPECT_TRUE(a["met"].get<bool>());
    EXPECT_EQ(d("get Probe.ticks"), 30);
    json b = d("until Probe.ticks == -1 0.5");
    EXPECT_FALSE(b["met"].get<bool>());
    EXPECT_EQ(b["frame"], a["frame"].get<int>() + 30);
}

TEST(Driver, BinaryPrintsOnlyAnswersOnStandardOutput) {
    std::string cmd = std::string(CASHVAN_BINARY) + " drive > out.txt 2> err.txt";
    FILE* p = popen(cmd.c_str(), "w");
    ASSERT_NE(p, nullptr);
    fputs("load 3\nframes 3\n# comment\n\nget Nope.x\nquit\nframes 1\n", p);
    ASSERT_EQ(pclose(p), 0);
    std::ifstream out("out.txt");
    std::string line;
    int n = 0;
    while (std::getline(out, line)) {
        json j = json::parse(line);
        EXPECT_TRUE(j.contains("ok"));
        ++n;
    }
    EXPECT_EQ(n, 4); // load, frames, get, quit; nothing after quit
    std::remove("out.txt");
    std::remove("err.txt");
}
