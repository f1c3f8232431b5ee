/*
 * Steps a navigation agent through whole engine frames on the shared test mesh and compares where
 * its object ends up with where it was sent. The fixture owns the engine; Build creates the scene
 * and keeps raw pointers into it for the rest of the test. A test then gives orders to the agent
 * and advances time with Frame, Run or RunUntil in steps of 1/60 s. Frame also records values that
 * stop being finite, and TearDown fails the test if it saw one. The last test needs no engine: it
 * looks up the agent's fields in the registry.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/Engine.h"
#include "engine/core/Helpers.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavSystem.h"
#include "tests/engine/nav/NavTestWorld.h"

using namespace cv;
using namespace cv::navtest;

namespace {

constexpr double kFrame = 1.0 / 60.0;

struct NavAgentTest : ::testing::Test {
    Engine engine{Options()};
    NavSystem* nav = nullptr;
    GameObject* go = nullptr;
    NavAgent* agent = nullptr;
    // Sticky: once Frame sets it, it stays set, so a bad value that later recovers still fails the
    // test in TearDown.
    bool sawNaN = false;

    static EngineOptions Options() {
        EngineOptions o;
        o.inMemoryStore = true;
        return o;
    }
    // The system and its mesh come first, then the object, which is placed at its start before the
    // NavAgent is added. The optional callback runs last in the same scene build, so extra objects
    // are present in the first frame too. A test may call Build again: nav, go and agent then
    // refer to the new scene.
    void Build(Vec3 start, const std::function<void(Scene&)>& more = {}) {
        engine.BuildScene(3, [&](Scene& s) {
            nav = &s.AddSystem<NavSystem>();
            ASSERT_TRUE(nav->SetMesh(Mesh()));
            go = s.CreateObject("Gangster");
            go->transform().SetPosition(start);
            agent = go->AddComponent<NavAgent>();
            if (more) more(s);
        });
        engine.Frame(kFrame);
    }
    Vec3 Pos() const { return go->transform().Position(); }
    // The callback runs before the engine frame, so what it reads is the result of the previous
    // frame, and what it orders is in place before this one.
    void Frame(const std::function<void()>& each = {}) {
        if (each) each();
        engine.Frame(kFrame);
        if (!Finite(Pos()) || !Finite(agent->Velocity())) sawNaN = true;
    }
    // The frame count is cut to a whole number: 1.0f gives 60 steps and 0.5f gives 30.
    void Run(float seconds, const std::function<void()>& each = {}) {
        for (int i = 0; i < int(seconds / kFrame); ++i)
            Frame(each);
    }
    // The condition is tested before a step, so one that already holds costs no frame, and once
    // more after the loop, so one met by the very last frame still counts. Running out of time
    // returns false instead of failing here; the caller asserts on it.
    bool RunUntil(const std::function<bool()>& done, float seconds, const std::function<void()>& each = {}) {
        for (int i = 0; i < int(seconds / kFrame); ++i) {
            if (done()) return true;
            Frame(each);
        }
        return done();
    }
    // Taking the log empties it, so lines from this test do not turn up in a later one.
    void TearDown() override {
        EXPECT_FALSE(sawNaN);
        Log::Take();
    }
};

} // namespace

TEST_F(NavAgentTest, ReachesATargetBehindTheWallFacingTheWayItMoves) {
    Build({0, 0, -20});
    ASSERT_TRUE(agent->SetDestination({0, 0, 20}));
    int moving = 0, facing = 0;
    bool hitWall = false;
    bool ok = RunUntil([&] { return agent->Arrived(); }, 40,
                       [&] {
                           Vec3 v = agent->Velocity();
                           if (InWall(Pos(), 0.3f)) hitWall = true;
                           // Below 1 m/s the agent is starting, braking or standing, and the
                           // direction of its velocity says little about where it should face.
                           if (std::hypot(v.x, v.z) > 1.0f) {
                               ++moving;
                               Vec3 f = go->transform().Forward();
                               // Both vectors are compared in the ground plane's direction of
                               // travel; a dot product of 0.7 allows about 45 degrees between
                               // them.
                               if (Dot(f, Vec3{v.x, 0, v.z}.Normalized()) > 0.7f) ++facing;
                           }
                       });
    ASSERT_TRUE(ok) << "stopped at " << Pos().x << "," << Pos().z;
    EXPECT_LT(Flat(Pos(), {0, 0, 20}), 0.5f);
    EXPECT_NEAR(Pos().y, 0.0f, 0.3f);
    EXPECT_FALSE(hitWall);
    // More than 100 moving frames are required so that the ratio below rests on a real sample. The
    // product is in integers: 200 moving frames need more than 180 facing ones, which leaves a
    // tenth for turns.
    ASSERT_GT(moving, 100);
    EXPECT_GT(facing, moving * 9 / 10);
    // Settled: the object stays put once there.
    Vec3 at = Pos();
    Run(1.0f);
    EXPECT_LT(Flat(Pos(), at), 0.05f);
}

TEST_F(NavAgentTest, BaseOffsetKeepsTheObjectAboveTheMesh) {
    // The object starts at 2 m with the offset still to be set, so the height of 0.8 checked below
    // cannot be left over from the start. The target's own height of 0 must not pull it down
    // either, hence the second check on arrival.
    Build({-20, 2.0f, -20});
    agent->SetBaseOffset(0.8f);
    ASSERT_TRUE(agent->SetDestination({-10, 0, -20}));
    Run(0.5f);
    EXPECT_NEAR(Pos().y, 0.8f, 0.25f);
    ASSERT_TRUE(RunUntil([&] { return agent->Arrived(); }, 10));
    EXPECT_NEAR(Pos().y, 0.8f, 0.25f);
}

TEST_F(NavAgentTest, StoppedAgentStaysStoppedWhateverItIsToldUntilResumed) {
    Build({-20, 0, -20});
    agent->SetDestination({20, 0, -20});
    Run(1.0f);
    agent->Stop();
    Run(1.0f); // it decelerates, then stands
    const Vec3 held = Pos();
    int i = 0;
    // Two seconds are 120 calls, so the last destination is z = -20 + 0.05 * 120 = -14. Counting
    // in i lets the end of the test work out that same point again.
    Run(2.0f, [&] {
        // A chaser keeps handing it new destinations, as a gangster does every frame.
        agent->SetDestination({20, 0, -20.0f + 0.05f * float(++i)});
    });
    EXPECT_LT(Flat(Pos(), held), 1e-3f);
    EXPECT_TRUE(agent->IsStopped());
    EXPECT_LT(agent->Velocity().Length(), 1e-3f);

    // Through the registry, as the driver does: still stopped; then resumed, it goes to the latest
    // destination.
    Value v;
    ASSERT_TRUE(Registry::Get(*agent, "isStopped", v));
    // Checked before std::get, which throws if the variant holds another type.
    ASSERT_TRUE(v.IsBool());
    EXPECT_TRUE(std::get<bool>(v.v));
    std::string err;
    ASSERT_TRUE(Registry::Set(*agent, "isStopped", Value(false), &err)) << err;
    EXPECT_FALSE(agent->IsStopped());
    ASSERT_TRUE(RunUntil([&] { return agent->Arrived(); }, 20));
    EXPECT_LT(Flat(Pos(), {20, 0, -20.0f + 0.05f * float(i)}), 0.5f);
}

// The agent is still under way when it is stopped and disabled, and no frame runs in between. Its
// position must then be exactly equal a second later, not just close. Enabling it again must not
// clear the stop, so a new destination does not move it.
TEST_F(NavAgentTest, StopThenDisableLikeADeadGangsterStaysPut) {
    Build({-20, 0, -20});
    agent->SetDestination({20, 0, -20});
    Run(0.5f);
    agent->Stop();
    agent->SetEnabled(false);
    const Vec3 at = Pos();
    Run(1.0f);
    EXPECT_EQ(Pos(), at);
    agent->SetEnabled(true);
    EXPECT_TRUE(agent->IsStopped());
    agent->SetDestination({20, 0, -20});
    Run(1.0f);
    EXPECT_LT(Flat(Pos(), at), 0.05f);
}

TEST_F(NavAgentTest, UnreachableDestinationsLeadToTheNearestReachablePoint) {
    struct Case {
        const char* name;
        Vec3 start, target;
        float minDist, maxDist; // how far from the target the agent may end up
    };
    // A square solid's corner lies 1.415 times its half width from the centre; 1.2 m more covers
    // the agent radius and the cell size. For the building that gives 3 * 1.415 + 1.2, about 5.4
    // m. The world ends at x = 50, so a target at x = 200 leaves at least 150 m.
    const Case cases[] = {
        {"walled-in yard", {0, 0, 20}, kYardCentre, kYardOuterHalf, kYardOuterHalf * 1.415f + 1.2f},
        {"inside a building", {-10, 0, 15}, kPillarCentre + Vec3{0, 1, 0}, 3.0f, 3.0f * 1.415f + 1.2f},
        {"off the edge of the world", {30, 0, -20}, {200, 0, -20}, 150.0f, 151.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh scene for each case, so no path or velocity carries over from the one before.
        Build(c.start);
        ASSERT_TRUE(agent->SetDestination(c.target));
        ASSERT_TRUE(RunUntil([&] { return agent->Arrived(); }, 40)) << Pos().x << "," << Pos().z;
        Run(0.5f);
        float d = Flat(Pos(), c.target);
        EXPECT_GT(d, c.minDist);
        EXPECT_LT(d, c.maxDist);
        EXPECT_LT(agent->Velocity().Length(), 0.1f);
        // The remaining distance runs to the reachable end of the path, not to the requested
        // target, which in the last case is still 150 m away.
        EXPECT_LT(agent->RemainingDistance(), 0.5f);
        EXPECT_TRUE(Finite(agent->Destination()));
        EXPECT_LT(Flat(agent->Destination(), Pos()), 0.6f) << "destination reports the reachable end";
    }
}

TEST_F(NavAgentTest, DisabledAgentLeavesItsObjectAlone) {
    Build({-20, 0, -20});
    agent->SetDestination({20, 0, -20});
    Run(0.5f);
    agent->SetEnabled(false);
    // No frame has run since disabling, so the agent must leave the mesh within SetEnabled itself.
    EXPECT_FALSE(agent->OnNavMesh());
    const Vec3 p = Pos();
    const Quat q = go->transform().Rotation();
    EXPECT_FALSE(agent->SetDestination({-20, 0, -20}));
    Run(2.0f);
    EXPECT_EQ(Pos(), p);
    EXPECT_EQ(go->transform().Rotation(), q);

    // Someone else moves the object meanwhile (a body, a script); enabling again picks up from there, with no
    // path kept from before.
    go->transform().SetPosition({-30, 0, -30});
    agent->SetEnabled(true);
    Run(1.0f);
    EXPECT_LT(Flat(Pos(), {-30, 0, -30}), 0.05f);
    EXPECT_FALSE(agent->HasDestination());
    ASSERT_TRUE(agent->SetDestination({-30, 0, -40}));
    EXPECT_TRUE(RunUntil([&] { return agent->Arrived(); }, 10));
}

TEST_F(NavAgentTest, TimeScaleZeroFreezesAgents) {
    Build({-20, 0, -20});
    agent->SetDestination({20, 0, -20});
    Run(0.5f);
    Time::SetTimeScale(0);
    const Vec3 p = Pos();
    // Frames still run here, 120 of them; only the scaled time stands still. The destination must
    // survive the pause, since none is set again before the movement check.
    Run(2.0f);
    EXPECT_EQ(Pos(), p);
    Time::SetTimeScale(1);
    Run(0.5f);
    EXPECT_GT(Flat(Pos(), p), 0.5f);
}

TEST_F(NavAgentTest, ChasesADestinationSetEveryFrame) {
    Build({0, 0, -35});
    // The chaser does 5 m/s against the quarry's 3, so it can close the gap even though its path
    // is requested anew before each frame. The final four seconds keep the target still to let it
    // catch up.
    agent->SetSpeed(5);
    Vec3 target{-20, 0, -12};
    // The quarry walks along the wall's south side and round its end; the chaser is told where it is every
    // frame.
    Run(16.0f, [&] {
        if (target.x < 35)
            target.x += 3.0f * float(kFrame);
        else if (target.z < 10)
            target.z += 3.0f * float(kFrame);
        agent->SetDestination(target);
    });
    Run(4.0f, [&] { agent->SetDestination(target); });
    EXPECT_LT(Flat(Pos(), target), 1.0f) << "target " << target.x << "," << target.z;
}

TEST_F(NavAgentTest, AFastAgentBrakesInTimeInsteadOfOvershooting) {
    Build({-30, 0, -20});
    agent->SetSpeed(15);
    agent->SetAcceleration(8); // 14 m to stop from full speed
    agent->SetDestination({0, 0, -20});
    // Starts far below any position on the mesh, so the first sample replaces it. Sampling along
    // the way catches an overshoot that the agent has already corrected by the time it arrives.
    float furthest = -1e9f;
    ASSERT_TRUE(
        RunUntil([&] { return agent->Arrived(); }, 20, [&] { furthest = std::max(furthest, Pos().x); }));
    Run(1.0f);
    furthest = std::max(furthest, Pos().x);
    EXPECT_LT(furthest, 0.3f);
    EXPECT_LT(Flat(Pos(), {0, 0, -20}), 0.3f);
}

TEST_F(NavAgentTest, StoppingDistanceHaltsShortOfTheTarget) {
    Build({-20, 0, -20});
    agent->SetStoppingDistance(3);
    agent->SetDestination({10, 0, -20});
    ASSERT_TRUE(RunUntil([&] { return agent->Arrived(); }, 20));
    Run(1.0f);
    float d = Flat(Pos(), {10, 0, -20});
    // The lower bound shows that the agent did not drive on to the target; the gap up to 3 m
    // leaves room for braking after the halt begins.
    EXPECT_GT(d, 1.5f);
    EXPECT_LT(d, 3.3f);
    EXPECT_LT(agent->Velocity().Length(), 0.1f);
}

TEST_F(NavAgentTest, SpeedSetsTheCruisingSpeed) {
    for (float speed : {10.0f, 15.0f}) {
        SCOPED_TRACE(speed);
        Build({-45, 0, -25});
        // At 200 m/s² even 15 m/s is reached in under a tenth of a second, so nearly the whole run
        // is cruising. At 10 m/s the object should be near x = -45 + 15 = -30, far from the end
        // where it would brake.
        agent->SetAcceleration(200);
        std::string err;
        ASSERT_TRUE(Registry::Set(*agent, "speed", Value(speed), &err)) << err;
        ASSERT_TRUE(Registry::Set(*agent, "destination", Value(Vec3{45, 0, -25}), &err)) << err;
        Run(1.5f);
        float v = std::hypot(agent->Velocity().x, agent->Velocity().z);
        EXPECT_NEAR(v, speed, speed * 0.05f);
        EXPECT_NEAR(Pos().x, -45 + speed * 1.5f, speed * 0.5f);
    }
}

TEST_F(NavAgentTest, MovingTheObjectByHandMovesTheAgent) {
    Build({-20, 0, -20});
    agent->SetDestination({20, 0, -20});
    Run(0.5f);
    go->transform().SetPosition({-20, 0, -35});
    Frame();
    EXPECT_LT(Flat(Pos(), {-20, 0, -35}), 0.3f) << "not snapped back";
    // No new destination is given after the move, so arriving shows that the old one was kept and
    // a route found from the new place.
    ASSERT_TRUE(RunUntil([&] { return agent->Arrived(); }, 20));
    EXPECT_LT(Flat(Pos(), {20, 0, -20}), 0.5f);
}

TEST_F(NavAgentTest, FullCrowdAndDestroyedAgentsAreHandled) {
    std::vector<NavAgent*> agents;
    Build({-45, 0, -45}, [&](Scene& s) {
        for (int i = 0; i < NavSystem::kMaxAgents + 4; ++i) {
            GameObject* o = s.CreateObject("Walker");
            // Rows of twenty, 2.5 m apart: walker 21 stands at x = -37.5, z = -42.5.
            o->transform().SetPosition({-40.0f + 2.5f * float(i % 20), 0, -45.0f + 2.5f * float(i / 20)});
            agents.push_back(o->AddComponent<NavAgent>());
        }
    });
    for (NavAgent* a : agents)
        a->SetDestination({0, 0, -10});
    Run(1.0f);
    int placed = 0;
    for (NavAgent* a : agents) {
        placed += a->OnNavMesh();
        EXPECT_TRUE(Finite(a->transform().Position()));
    }
    // With the fixture's own agent there are five more than the limit, so exactly kMaxAgents must
    // be placed and the rest must wait without harm.
    EXPECT_EQ(placed + int(agent->OnNavMesh()), NavSystem::kMaxAgents);
    // Freeing a slot lets a waiting one in.
    Destroy(agents[0]->gameObject());
    Run(0.5f);
    placed = 0;
    // Starts at 1 because the first walker has been destroyed and its pointer may no longer be
    // used.
    for (size_t i = 1; i < agents.size(); ++i)
        placed += agents[i]->OnNavMesh();
    EXPECT_EQ(placed + int(agent->OnNavMesh()), NavSystem::kMaxAgents);
    // This count includes agents still waiting for a slot, so it is larger than kMaxAgents.
    EXPECT_EQ(nav->AgentCount(), agents.size()); // the destroyed one left, the host agent counts too
}

TEST(NavAgentRegistry, DriverMembersExist) {
    const ClassInfo* c = Registry::Instance().ByName("NavAgent");
    ASSERT_NE(c, nullptr);
    // These names are looked up as strings at run time, so renaming a field would compile and show
    // up here instead.
    for (const char* f : {"destination", "speed", "isStopped"}) {
        const FieldInfo* fi = c->Field(f);
        ASSERT_NE(fi, nullptr) << f;
        EXPECT_TRUE(fi->writable) << f;
    }
}
