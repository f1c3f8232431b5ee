#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "kits/pathmover/PathFollower.h"

using namespace cv;

namespace {

constexpr double kFrame = 1.0 / 60.0;

struct PathFollowerTest : ::testing::Test {
    Engine engine{Options()};
    GameObject* car = nullptr;
    PathFollower* f = nullptr;

    static EngineOptions Options() {
        EngineOptions o;
        o.inMemoryStore = true;
        return o;
    }
    // A 10 x 10 square loop, 40 m round, driven at 5 m/s: 8 s a lap.
    void Build(float offset = 0, std::vector<Vec3> pts = {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}}) {
        engine.BuildScene(3, [&](Scene& s) {
            car = s.CreateObject("TrafficCar");
            f = car->AddComponent<PathFollower>();
            f->SetSpeed(5);
            f->SetStartOffset(offset);
            f->SetPoints(pts);
        });
    }
    void Run(double seconds) {
        for (int i = 0; i < int(seconds / kFrame + 0.5); ++i)
            engine.Frame(kFrame);
    }
    Vec3 Pos() const { return car->transform().Position(); }
    Vec3 Fwd() const { return car->transform().Forward(); }
};

void ExpectNear(Vec3 a, Vec3 b, float tol, const char* what) {
    EXPECT_LT(Distance(a, b), tol) << what << ": got " << a.x << "," << a.y << "," << a.z << " want " << b.x
                                   << "," << b.y << "," << b.z;
}

} // namespace

TEST_F(PathFollowerTest, DrivesRoundTheLoopFacingEachLeg) {
    Build();
    struct Step {
        double until;
        Vec3 pos, fwd;
    };
    const Step steps[] = {
        {1.0, {5, 0, 0}, {1, 0, 0}},  {3.0, {10, 0, 5}, {0, 0, 1}}, {5.0, {5, 0, 10}, {-1, 0, 0}},
        {7.0, {0, 0, 5}, {0, 0, -1}}, {9.0, {5, 0, 0}, {1, 0, 0}}, // second lap
    };
    double t = 0;
    for (const Step& s : steps) {
        Run(s.until - t);
        t = s.until;
        SCOPED_TRACE(t);
        ExpectNear(Pos(), s.pos, 0.1f, "position");
        ExpectNear(Fwd(), s.fwd, 0.02f, "heading");
    }
    EXPECT_NEAR(f->Travelled(), 5.0f, 0.1f);
}

TEST_F(PathFollowerTest, TurnsThroughCornersWithoutSnapping) {
    Build();
    engine.Frame(kFrame);
    float worst = 0;
    Vec3 prev = Fwd();
    for (int i = 0; i < 8 * 60; ++i) {
        engine.Frame(kFrame);
        float step = std::acos(Clamp(Dot(prev, Fwd()), -1.0f, 1.0f)) * kRad2Deg;
        worst = std::max(worst, step);
        prev = Fwd();
    }
    // 90 degrees spread over 4 m at 5 m/s is about 1.9 degrees a frame.
    EXPECT_LT(worst, 3.0f);
}

TEST_F(PathFollowerTest, StartOffsetPlacesTheCarAlongTheLoop) {
    struct Case {
        float offset;
        Vec3 pos;
    };
    for (Case c : {Case{0, {0, 0, 0}}, Case{12, {10, 0, 2}}, Case{-5, {0, 0, 5}}, Case{45, {5, 0, 0}}}) {
        SCOPED_TRACE(c.offset);
        Build(c.offset);
        ExpectNear(Pos(), c.pos, 1e-3f, "placed");
    }
}

TEST_F(PathFollowerTest, PauseHoldsUntilResumedOrForTheGivenTime) {
    Build();
    Run(1.0);
    std::string err;
    ASSERT_TRUE(Registry::Call(*f, "Pause", {Value(0.0)}, nullptr, &err)) << err;
    Vec3 held = Pos();
    Run(3.0);
    EXPECT_EQ(Pos(), held);
    EXPECT_TRUE(f->IsPaused());
    ASSERT_TRUE(Registry::Call(*f, "Resume", {}, nullptr, &err)) << err;
    EXPECT_FALSE(f->IsPaused());
    Run(0.5);
    EXPECT_NEAR(Distance(Pos(), held), 2.5f, 0.1f);

    // Timed: 1.5 s still, then on by itself; the countdown is game time, so a paused game keeps it waiting.
    f->Pause(1.5f);
    held = Pos();
    Run(1.0);
    EXPECT_EQ(Pos(), held);
    Time::SetTimeScale(0);
    Run(2.0);
    EXPECT_TRUE(f->IsPaused());
    Time::SetTimeScale(1);
    Run(1.0);
    EXPECT_FALSE(f->IsPaused());
    EXPECT_NEAR(Distance(Pos(), held), 2.5f, 0.15f);

    // The last call wins: an open-ended pause over a timed one stays until resumed.
    f->Pause(1.0f);
    f->Pause(0);
    Run(2.0);
    EXPECT_TRUE(f->IsPaused());
    f->Resume();
    f->Resume(); // a second resume is harmless
    EXPECT_FALSE(f->IsPaused());
}

TEST_F(PathFollowerTest, TimeScaleZeroFreezesTheCar) {
    Build();
    Run(0.5);
    Time::SetTimeScale(0);
    Vec3 p = Pos();
    Run(1.0);
    EXPECT_EQ(Pos(), p);
    Time::SetTimeScale(1);
}

TEST_F(PathFollowerTest, DegeneratePathsNeitherMoveWildlyNorBreak) {
    // No points: the object stays where it is.
    Build(0, {});
    car->transform().SetPosition({3, 0, 3});
    Run(1.0);
    EXPECT_EQ(Pos(), Vec3(3, 0, 3));
    // One point (after dropping repeats): parked on it.
    Build(0, {{2, 0, 2}, {2, 0, 2}});
    Run(1.0);
    EXPECT_EQ(Pos(), Vec3(2, 0, 2));
    // A repeated closing point and a NaN are dropped; the loop is still 40 m.
    Build(0, {{0, 0, 0}, {10, 0, 0}, {10, 0, 0}, {NAN, 0, 0}, {10, 0, 10}, {0, 0, 10}, {0, 0, 0}});
    EXPECT_NEAR(f->LoopLength(), 40.0f, 1e-4f);
    f->SetSpeed(NAN);
    Vec3 p = Pos();
    Run(0.5);
    EXPECT_EQ(Pos(), p);
}

TEST_F(PathFollowerTest, HeightOffsetLiftsTheCarOffThePath) {
    Build();
    f->SetHeightOffset(0.75f);
    Run(1.0);
    EXPECT_NEAR(Pos().y, 0.75f, 1e-4f);
}
