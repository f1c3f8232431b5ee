// The start-up canvas's wait and the loading-bar reset, on scenes of their own.
#include <gtest/gtest.h>

#include <optional>

#include "engine/core/Engine.h"
#include "game/ads/AdsManagerWrapper.h"
#include "game/frontend/Filler.h"
#include "game/frontend/InitialCanvas.h"
#include "tests/support/DriveSession.h"

namespace cv {
namespace {

// Steps the engine in simulated sixtieths of a second and checks what has happened by a given
// moment, so nothing here waits in real time. The fixture builds scene 0 with the canvas object
// inactive, and a test starts the wait itself by activating it before running frames. The ad test
// uses a driver session instead of the fixture, as it brings the ad service up before it shows the
// canvas.
class StartupCanvas : public ::testing::Test {
  protected:
    void SetUp() override {
        EngineOptions o;
        o.inMemoryStore = true;
        engine.emplace(o);
        engine->BuildScene(0, [&](Scene& s) {
            canvas = s.CreateObject("InitialCanvas");
            canvas->AddComponent<InitialCanvas>();
            canvas->SetActive(false);
        });
    }
    // Rounds to whole frames, since a product such as 4.9 * 60 could land just under 294 and lose
    // a frame in the cast. 4.9 gives 294 frames and a following 0.2 gives 12, which puts the
    // 300-frame mark between the two checks.
    void Run(double seconds) {
        for (int i = 0, n = int(seconds * 60 + 0.5); i < n; ++i)
            engine->Frame(1.0 / 60);
    }

    std::optional<Engine> engine;
    GameObject* canvas = nullptr;
};

TEST_F(StartupCanvas, LoadsTheNextSceneFiveSecondsAfterItIsShown) {
    Run(10);
    EXPECT_EQ(engine->ActiveSceneIndex(), 0); // idle until shown
    canvas->SetActive(true);
    Run(4.9);
    EXPECT_EQ(engine->ActiveSceneIndex(), 0);
    Run(0.2);
    EXPECT_EQ(engine->ActiveSceneIndex(), 1);
}

TEST_F(StartupCanvas, WaitRunsInGameTime) {
    canvas->SetActive(true);
    Time::SetTimeScale(0);
    Run(10);
    EXPECT_EQ(engine->ActiveSceneIndex(), 0);
    Time::SetTimeScale(1);
    Run(5.1);
    EXPECT_EQ(engine->ActiveSceneIndex(), 1);
}

TEST_F(StartupCanvas, HidingItCancelsAndShowingItAgainStartsAFreshWait) {
    canvas->SetActive(true);
    Run(3);
    canvas->SetActive(false);
    // Twice the full wait, so one that outlived the hiding would have loaded scene 1 by now.
    Run(10);
    EXPECT_EQ(engine->ActiveSceneIndex(), 0);
    canvas->SetActive(true);
    // Had the first 3 seconds been kept, the load would come after 2 more, well inside this run.
    Run(4.9);
    EXPECT_EQ(engine->ActiveSceneIndex(), 0);
    Run(0.2);
    EXPECT_EQ(engine->ActiveSceneIndex(), 1);
}

TEST(InitialCanvas, AsksForTheAppOpenAdWhenTheWaitEnds) {
    testing::DriveSession d;
    GameObject* canvas = nullptr;
    d.engine().BuildScene(0, [&](Scene& s) {
        s.CreateObject("AdService")->AddComponent<AdsManagerWrapper>();
        canvas = s.CreateObject("InitialCanvas");
        canvas->AddComponent<InitialCanvas>();
        canvas->SetActive(false);
    });
    d("call AdsManagerWrapper.initialize true");
    d("adsim init");
    ASSERT_TRUE(d("until AdsManagerWrapper.InitSucceded == true 5")["met"].get<bool>());
    canvas->SetActive(true);
    d("seconds 4.9");
    EXPECT_EQ(d("get AdsManagerWrapper.AdShown"), false);
    d("seconds 0.2");
    // The service marks the request even when no app-open ad was on hand.
    EXPECT_EQ(d("get AdsManagerWrapper.AdShown"), true);
    EXPECT_EQ(d("get Scene.index"), 1);
}

TEST(Filler, CollapsesItsBarEveryTimeItIsShown) {
    EngineOptions o;
    o.inMemoryStore = true;
    Engine e(o);
    GameObject *holder = nullptr, *bar = nullptr;
    e.BuildScene(2, [&](Scene& s) {
        bar = s.CreateObject("Bar");
        holder = s.CreateObject("Loading");
        holder->AddComponent<Filler>()->FillBar = bar;
        holder->SetActive(false);
    });
    e.Frame(1.0 / 60);
    for (int shown = 0; shown < 2; ++shown) {
        // Each component differs from the expected 0, 1, 1, so the second pass cannot succeed on
        // what the first left behind.
        bar->transform().SetLocalScale({0.7f, 2, 3});
        holder->SetActive(true);
        // Read before the next frame, so the reset has to happen within SetActive.
        Vec3 s = bar->transform().LocalScale();
        EXPECT_EQ(s.x, 0);
        EXPECT_EQ(s.y, 1);
        EXPECT_EQ(s.z, 1);
        e.Frame(1.0 / 60);
        holder->SetActive(false);
    }
}

} // namespace
} // namespace cv
