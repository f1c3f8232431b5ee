#include <gtest/gtest.h>

#include <cmath>

#include "kits/autopilot/AimAutopilot.h"

using namespace cv;

namespace {

// The drag as the gunfight has it: x turns the aim about world up, then y about world right.
Quat Dragged(const Quat& q, Vec2 in, const AimSettings& k) {
    Quat yawed = Quat::AngleAxis(k.yawDegPerUnit * in.x, Vec3::Up()) * q;
    return Quat::AngleAxis(k.pitchDegPerUnit * in.y, Vec3::Right()) * yawed;
}

} // namespace

TEST(AimAutopilot, BringsTheAimOntoTargetsAllRoundWithSwipeSizedSteps) {
    struct Case {
        const char* name;
        float yawDeg, pitchDeg; // where the aim starts
        Vec3 target;
    };
    const Case cases[] = {
        {"ahead and down", 0, 0, {3, -2, 12}},
        {"behind", 0, 0, {1, -3, -15}},
        // Looking along the right axis, where a vertical drag rolls the aim instead of tilting it.
        {"along the right axis, lower", 90, 0, {20, -6, 0.5f}},
        {"along the left axis, higher", -90, 10, {-12, 3, -0.5f}},
        {"looking at the sky", 30, -60, {-4, -1, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AimAutopilot aim;
        const AimSettings& k = aim.Settings();
        Quat q = Quat::Euler(c.pitchDeg, c.yawDeg, 0);
        int frames = 0;
        for (; frames < 240 && AimAutopilot::ErrorDeg(q, {}, c.target) > 0.5f; ++frames) {
            Vec2 in = aim.Input(q, {}, c.target);
            EXPECT_LE(std::fabs(in.x * k.yawDegPerUnit), k.maxStepDeg + 1e-3f);
            EXPECT_LE(std::fabs(in.y * k.pitchDegPerUnit), k.maxStepDeg + 1e-3f);
            q = Dragged(q, in, k);
        }
        EXPECT_LT(AimAutopilot::ErrorDeg(q, {}, c.target), 0.5f) << "after " << frames << " frames";
        EXPECT_LT(frames, 120);
        // Once there it stays there.
        for (int i = 0; i < 30; ++i)
            q = Dragged(q, aim.Input(q, {}, c.target), k);
        EXPECT_LT(AimAutopilot::ErrorDeg(q, {}, c.target), 0.5f);
    }
}

TEST(AimAutopilot, FollowsAMovingTarget) {
    AimAutopilot aim;
    Quat q = Quat::Identity();
    float worst = 0;
    // A gangster running round the aim at 8 m/s, 10 m off and 2 m below.
    for (int f = 0; f < 600; ++f) {
        float a = f / 60.0f * 0.8f;
        Vec3 target{10 * std::sin(a), -2, 10 * std::cos(a)};
        q = Dragged(q, aim.Input(q, {}, target), aim.Settings());
        if (f > 60) worst = std::max(worst, AimAutopilot::ErrorDeg(q, {}, target));
    }
    EXPECT_LT(worst, 3.0f);
}
