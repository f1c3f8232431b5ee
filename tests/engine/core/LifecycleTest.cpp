/*
 * Runs small scenes through an engine with an in-memory store and checks which behaviour callbacks
 * fire, in what order and in which frame. Recorder components append "id.callback" strings to one
 * global list, so the order of calls across objects and phases can be compared as plain text.
 * Tests build or load a scene, clear the list, advance frames by a chosen number of seconds and
 * read what was added since the clear. The last part uses a self-registering singleton to check
 * that a persistent object survives a reload of the scene that made it.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Helpers.h"
#include "engine/core/Registry.h"

using namespace cv;

namespace {
// Shared by all recorders and not tied to an engine, so entries would leak from one test into the
// next if SetUp did not clear it.
std::vector<std::string> gCalls;

class Recorder : public Behaviour {
public:
    std::string id;
    void Awake() override { gCalls.push_back(id + ".awake"); }
    void OnEnable() override { gCalls.push_back(id + ".enable"); }
    void Start() override { gCalls.push_back(id + ".start"); }
    void Update() override { gCalls.push_back(id + ".update"); }
    void LateUpdate() override { gCalls.push_back(id + ".late"); }
    void FixedUpdate() override { gCalls.push_back(id + ".fixed"); }
    void OnDisable() override { gCalls.push_back(id + ".disable"); }
    void OnDestroy() override { gCalls.push_back(id + ".destroy"); }
};

// Adds no behaviour of its own; it is a separate type so that it can be registered with its own
// priority below.
class EarlyRecorder : public Recorder {};

struct Lifecycle : ::testing::Test {
    Engine engine{MakeOptions()};
    static EngineOptions MakeOptions() {
        EngineOptions o;
        o.inMemoryStore = true;
        return o;
    }
    void SetUp() override { gCalls.clear(); }
    // The id is set only after AddComponent returns. That works inside a scene builder because
    // Awake waits until the builder is done; a callback run within AddComponent would be recorded
    // without its id.
    Recorder* Add(Scene& s, const std::string& id, GameObject* parent = nullptr) {
        auto* r = s.CreateObject(id, parent)->AddComponent<Recorder>();
        r->id = id;
        return r;
    }
    // Keeps call order. Pass the suffix with its dot, as in ".update", so that an id ending in the
    // same letters cannot match.
    std::vector<std::string> Only(const std::string& suffix) {
        std::vector<std::string> out;
        for (auto& c : gCalls)
            if (c.size() >= suffix.size() && c.compare(c.size() - suffix.size(), suffix.size(), suffix) == 0)
                out.push_back(c);
        return out;
    }
};
} // namespace

// The lower number runs first: "e" is created after "a" and "b" yet leads each phase in the test
// below.
CV_REGISTER_CLASS(EarlyRecorder) { r.Priority(-100); }

TEST_F(Lifecycle, EveryAwakeAndEnableBeforeAnyStartAndStartBeforeFirstTick) {
    engine.BuildScene(3, [&](Scene& s) {
        Add(s, "a");
        Add(s, "b");
        auto* e = s.CreateObject("e")->AddComponent<EarlyRecorder>();
        e->id = "e";
    });
    // Phases run across the whole scene, not object by object: all Awakes come first, then all
    // OnEnables. No Start appears, as it waits for the first frame.
    std::vector<std::string> expectLoad = {"e.awake", "a.awake", "b.awake", "e.enable", "a.enable", "b.enable"};
    EXPECT_EQ(gCalls, expectLoad);
    gCalls.clear();
    engine.Frame(1.0 / 60);
    ASSERT_GE(gCalls.size(), 3u);
    EXPECT_EQ(gCalls[0], "e.start");
    EXPECT_EQ(gCalls[1], "a.start");
    EXPECT_EQ(gCalls[2], "b.start");
    EXPECT_EQ(Only(".update"), (std::vector<std::string>{"e.update", "a.update", "b.update"}));
}

TEST_F(Lifecycle, InactiveObjectsGetNoCallbacksUntilActivated) {
    Recorder* child = nullptr;
    GameObject* parent = nullptr;
    engine.BuildScene(3, [&](Scene& s) {
        parent = s.CreateObject("p");
        parent->SetActive(false);
        child = Add(s, "c", parent);
    });
    engine.Frame(0.1);
    EXPECT_TRUE(gCalls.empty());
    // Activation runs Awake and OnEnable before SetActive returns, while Start is left to the next
    // frame.
    parent->SetActive(true);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"c.awake", "c.enable"}));
    gCalls.clear();
    engine.Frame(0.01);
    EXPECT_EQ(gCalls.front(), "c.start");
    parent->SetActive(false);
    EXPECT_EQ(gCalls.back(), "c.disable");
    gCalls.clear();
    engine.Frame(0.1);
    EXPECT_TRUE(gCalls.empty());
    EXPECT_TRUE(child->Started());
}

TEST_F(Lifecycle, PhysicsStepsFollowGameTimeAndStopAtTimeScaleZero) {
    engine.BuildScene(3, [&](Scene& s) { Add(s, "a"); });
    engine.Frame(0.1); // 5 steps of 0.02
    EXPECT_EQ(Only(".fixed").size(), 5u);
    gCalls.clear();
    Time::SetTimeScale(0);
    // At time scale zero a frame still gives one Update, with a delta of 0. Scaled time stays at
    // 0.1 s while unscaled time goes on to 0.2 s.
    engine.Frame(0.1);
    EXPECT_TRUE(Only(".fixed").empty());
    EXPECT_EQ(Only(".update").size(), 1u);
    EXPECT_FLOAT_EQ(Time::DeltaTime(), 0.0f);
    EXPECT_NEAR(Time::TimeSinceStart(), 0.1, 1e-9);
    EXPECT_NEAR(Time::UnscaledTimeSinceStart(), 0.2, 1e-9);
}

TEST_F(Lifecycle, DisablingAComponentStopsItsTicksOnly) {
    Recorder* a = nullptr;
    engine.BuildScene(3, [&](Scene& s) {
        a = Add(s, "a");
        Add(s, "b");
    });
    engine.Frame(0.01);
    a->SetEnabled(false);
    gCalls.clear();
    engine.Frame(0.01);
    EXPECT_EQ(Only(".update"), (std::vector<std::string>{"b.update"}));
}

TEST_F(Lifecycle, DestroyHappensAtEndOfFrameAndUnloadDestroysEverythingButKeptObjects) {
    Recorder* keep = nullptr;
    engine.BuildScene(3, [&](Scene& s) {
        Add(s, "a");
        keep = Add(s, "k");
    });
    engine.DontDestroyOnLoad(keep->gameObject());
    engine.Frame(0.01);
    gCalls.clear();
    Engine::RegisterSceneBuilder(98, "empty", [](Scene&) {});
    // LoadScene acts at once: the old scene's callbacks are checked with no frame in between, and
    // the kept "k" gets neither a disable nor a destroy.
    engine.LoadScene(98);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"a.disable", "a.destroy"}));
    gCalls.clear();
    engine.Frame(0.01);
    EXPECT_EQ(Only(".update"), (std::vector<std::string>{"k.update"}));
    EXPECT_EQ(keep->gameObject()->GetScene(), &engine.PersistentScene());
}

TEST_F(Lifecycle, RequestedLoadTakesEffectAtEndOfFrame) {
    Engine::RegisterSceneBuilder(98, "empty", [](Scene&) {});
    Engine::RegisterSceneBuilder(97, "one", [this](Scene& s) { Add(s, "one"); });
    engine.LoadScene(97);
    // The old scene stays live for the rest of the frame, so "one" still gets its update before
    // scene 98 becomes active.
    engine.RequestLoad(98);
    engine.Frame(0.01);
    EXPECT_EQ(engine.ActiveSceneIndex(), 98);
    EXPECT_NE(std::find(gCalls.begin(), gCalls.end(), "one.update"), gCalls.end());
}

namespace {
class Singleton : public Behaviour {
public:
    static Singleton* Instance;
    void Awake() override {
        if (Instance && Instance != this) {
            Destroy(gameObject());
            return;
        }
        Instance = this;
        DontDestroyOnLoad(gameObject());
    }
    // The guard matters when a surplus copy is destroyed: without it, that copy would null the
    // pointer to the surviving one.
    void OnDestroy() override {
        if (Instance == this) Instance = nullptr;
    }
    int starts = 0;
    void Start() override { ++starts; }
};
Singleton* Singleton::Instance = nullptr;
} // namespace
CV_REGISTER_CLASS(Singleton) { r.ResetStatics([] { Singleton::Instance = nullptr; }); }

TEST_F(Lifecycle, SecondServiceCopyDestroysItself) {
    Engine::RegisterSceneBuilder(96, "svc", [](Scene& s) { s.CreateObject("svc")->AddComponent<Singleton>(); });
    engine.LoadScene(96);
    Singleton* first = Singleton::Instance;
    ASSERT_NE(first, nullptr);
    engine.Frame(0.01);
    engine.LoadScene(96);
    engine.Frame(0.01);
    EXPECT_EQ(Singleton::Instance, first);
    // Counts by name over the loaded scenes, so a leftover duplicate would show even though
    // Instance still points at the first copy.
    int copies = 0;
    for (Scene* s : engine.LoadedScenes())
        for (auto& o : s->Objects()) copies += o->Name() == "svc";
    EXPECT_EQ(copies, 1);
    EXPECT_EQ(first->starts, 1);
}
