#include <gtest/gtest.h>

#include "engine/core/Transform.h"
#include "engine/nav/NavSystem.h"
#include "kits/autopilot/WalkAutopilot.h"
#include "tests/engine/nav/NavTestWorld.h"

using namespace cv;

TEST(WalkAutopilot, WalksTheNavmeshPathAroundTheWallAtWalkingSpeed) {
    NavSystem nav;
    ASSERT_TRUE(nav.SetMesh(navtest::Mesh()));
    WalkAutopilot walk;
    ASSERT_TRUE(walk.Plan(&nav, {0, 0, -20}, {0, 0, 20}));
    float length = nav.FindPath({0, 0, -20}, {0, 0, 20}).Length();
    Transform t(nullptr);
    t.SetPosition({0, 0, -20});
    const float dt = 1.0f / 60.0f;
    float time = 0;
    bool hitWall = false;
    while (!walk.Step(t, dt) && time < 120) {
        time += dt;
        hitWall = hitWall || navtest::InWall(t.Position(), 0.2f);
        ASSERT_TRUE(navtest::Finite(t.Position()));
    }
    EXPECT_TRUE(walk.Arrived());
    EXPECT_FALSE(hitWall);
    EXPECT_LT(navtest::Flat(t.Position(), {0, 0, 20}), walk.arriveRadius + 0.05f);
    EXPECT_NEAR(time, length / walk.speed, 1.0f);
    // It faces the way it last walked: round the wall's end toward the goal, so not back south.
    EXPECT_GT(t.Forward().z, -0.1f);
}

TEST(WalkAutopilot, DirectionIsAUnitVectorUntilArrived) {
    WalkAutopilot walk;
    EXPECT_EQ(walk.Direction({0, 0, 0}), Vec3{}); // no path yet
    EXPECT_FALSE(walk.Plan(nullptr, {0, 0, 0}, {0, 0, 10}));
    Vec3 d = walk.Direction({0, 0, 0});
    EXPECT_NEAR(d.Length(), 1.0f, 1e-5f);
    EXPECT_NEAR(d.z, 1.0f, 1e-5f);
    // Beside the first leg's end it turns to the next corner at once.
    walk.SetPath({{0, 0, 0}, {0, 0, 10}, {10, 0, 10}});
    d = walk.Direction({0, 0, 9.8f});
    EXPECT_GT(d.x, 0.99f);
    EXPECT_EQ(walk.Direction({10, 0, 10.2f}), Vec3{});
    EXPECT_TRUE(walk.Arrived());
    EXPECT_EQ(walk.Direction({NAN, 0, 0}), Vec3{});
}
