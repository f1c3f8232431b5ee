#include <gtest/gtest.h>

#include <functional>

#include "engine/core/Transform.h"
#include "engine/nav/NavSystem.h"
#include "kits/autopilot/DriveAutopilot.h"
#include "tests/engine/nav/NavTestWorld.h"

using namespace cv;

namespace {

constexpr float kDt = 1.0f / 60.0f;

// A kinematic bicycle: rear-axle reference point, engine force from the throttle, brakes that stop but never
// reverse the car, a little rolling drag. Something in `blocked` stops it dead.
struct Bicycle {
    float x = 0, z = 0, yaw = 0, v = 0; // yaw in radians, 0 facing +Z, positive toward +X
    float wheelBase = 3.0f, maxSteer = 35.0f * kDeg2Rad;
    std::function<bool(float, float)> blocked;

    void Step(const VehicleInputs& in, float dt) {
        v += Clamp(in.throttle, -1, 1) * 6.0f * dt;
        float b = (Clamp01(in.brake) * 9.0f + Clamp01(in.handbrake) * 6.0f) * dt;
        v = std::fabs(v) <= b ? 0.0f : v - std::copysign(b, v);
        v -= v * 0.02f * dt;
        yaw += v / wheelBase * std::tan(Clamp(in.steer, -1, 1) * maxSteer) * dt;
        float nx = x + std::sin(yaw) * v * dt, nz = z + std::cos(yaw) * v * dt;
        if (blocked && blocked(nx, nz))
            v = 0;
        else
            x = nx, z = nz;
    }
    Vec3 Pos() const { return {x, 0, z}; }
    DriveState State() const { return {Pos(), {std::sin(yaw), 0, std::cos(yaw)}, v}; }
};

float DistanceToPath(const std::vector<Vec3>& path, Vec3 p) {
    float best = 1e30f;
    for (size_t i = 1; i < path.size(); ++i) {
        Vec3 a = path[i - 1], ab = path[i] - a;
        float t = Clamp01(Dot(p - a, ab) / std::max(ab.LengthSq(), 1e-9f));
        best = std::min(best, Distance(a + ab * t, p));
    }
    return best;
}

struct Drive {
    float seconds = 0, maxSpeed = 0, maxOffPath = 0;
    VehicleInputs last;
    bool arrived = false;
};

// Runs until the autopilot reports arrival (plus a second of holding), at most `limit` seconds.
Drive DriveUntilArrived(DriveAutopilot& ap, Bicycle& car, float limit,
                        const std::function<void(const VehicleInputs&)>& each = {}) {
    Drive d;
    std::vector<Vec3> path = ap.Path();
    float holdFor = 1.0f;
    for (; d.seconds < limit; d.seconds += kDt) {
        VehicleInputs in = ap.Update(car.State(), kDt);
        EXPECT_TRUE(std::isfinite(in.steer) && std::isfinite(in.throttle) && std::isfinite(in.brake));
        car.Step(in, kDt);
        if (each) each(in);
        d.last = in;
        d.maxSpeed = std::max(d.maxSpeed, std::fabs(car.v));
        d.maxOffPath = std::max(d.maxOffPath, DistanceToPath(path, car.Pos()));
        if (ap.Arrived() && (holdFor -= kDt) <= 0) break;
    }
    d.arrived = ap.Arrived();
    return d;
}

} // namespace

TEST(DriveAutopilot, DrivesAnLShapedPathSlowingForTheCornerAndStopsAtTheGoal) {
    DriveAutopilot ap;
    ap.SetPath({{0, 0, 0}, {0, 0, 60}, {40, 0, 60}});
    Bicycle car;
    float cornerSpeed = 1e9f;
    Drive d = DriveUntilArrived(ap, car, 60, [&](const VehicleInputs&) {
        if (Distance(car.Pos(), {0, 0, 60}) < 6) cornerSpeed = std::min(cornerSpeed, car.v);
    });
    ASSERT_TRUE(d.arrived) << "at " << car.x << "," << car.z << " after " << d.seconds << " s";
    EXPECT_LT(Distance(car.Pos(), {40, 0, 60}), 2.0f);
    EXPECT_LT(std::fabs(car.v), 0.05f);
    EXPECT_EQ(d.last.handbrake, 1.0f);
    EXPECT_EQ(d.last.throttle, 0.0f);
    EXPECT_GT(d.maxSpeed, 9.0f) << "uses the straights";
    EXPECT_LT(cornerSpeed, 6.0f) << "slows for the corner";
    EXPECT_LT(d.maxOffPath, 3.0f) << "keeps to the road";
    EXPECT_LT(d.seconds, 25.0f);
}

TEST(DriveAutopilot, ReachesGoalsFromAwkwardStarts) {
    struct Case {
        const char* name;
        std::vector<Vec3> path;
        float x, z, yawDeg;
    };
    const Case cases[] = {
        {"goal behind", {{0, 0, 0}, {0, 0, -25}}, 0, 0, 0},
        {"off the path and turned away", {{0, 0, 0}, {0, 0, 50}}, 3, 0, 40},
        {"zigzag", {{0, 0, 0}, {0, 0, 20}, {15, 0, 30}, {0, 0, 45}, {0, 0, 60}}, 0, 0, 0},
        {"short hop", {{0, 0, 0}, {0, 0, 4}}, 0, 0, 0},
        {"single point", {{10, 0, 10}}, 0, 0, 0},
        {"goal just behind", {{0, 0, 0}, {0, 0, -3}}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DriveAutopilot ap;
        ap.SetPath(c.path);
        Bicycle car;
        car.x = c.x, car.z = c.z, car.yaw = c.yawDeg * kDeg2Rad;
        Drive d = DriveUntilArrived(ap, car, 60);
        EXPECT_TRUE(d.arrived) << "at " << car.x << "," << car.z;
        EXPECT_LT(Distance(car.Pos(), c.path.back()), 2.0f);
        EXPECT_LT(std::fabs(car.v), 0.05f);
    }
}

TEST(DriveAutopilot, BacksUpAndRetriesWhenStuck) {
    DriveAutopilot ap;
    // Parked nose to a wall with the goal off to the left: the first try turns into the wall; backing up with
    // the wheel the other way points the nose round, and the next try makes it.
    ap.SetPath({{0, 0, 0}, {0, 0, 30}});
    Bicycle car;
    car.yaw = 90 * kDeg2Rad;
    car.blocked = [](float x, float z) { return x > 2.0f && z < 10.0f; };
    float firstContact = -1, reverseAt = -1, retryAt = -1, t = 0;
    Drive d = DriveUntilArrived(ap, car, 60, [&](const VehicleInputs& in) {
        t += kDt;
        if (firstContact < 0 && car.v == 0 && car.x > 1.5f) firstContact = t;
        if (reverseAt < 0 && ap.Reversing()) reverseAt = t;
        if (reverseAt > 0 && retryAt < 0 && !ap.Reversing() && in.throttle > 0) retryAt = t;
        if (ap.Reversing()) {
            EXPECT_LE(in.throttle, 0.0f);
        }
    });
    ASSERT_GT(firstContact, 0) << "never reached the wall";
    ASSERT_GT(reverseAt, 0) << "never backed up";
    EXPECT_GT(reverseAt - firstContact, 1.4f);
    EXPECT_LT(reverseAt - firstContact, 2.5f);
    EXPECT_GT(retryAt, reverseAt);
    EXPECT_TRUE(d.arrived) << "at " << car.x << "," << car.z;
    EXPECT_LT(Distance(car.Pos(), {0, 0, 30}), 2.0f);
}

TEST(DriveAutopilot, HoldsAtTheGoalAndComesBackWhenPushedAway) {
    DriveAutopilot ap;
    ap.SetPath({{0, 0, 0}, {0, 0, 20}});
    Bicycle car;
    ASSERT_TRUE(DriveUntilArrived(ap, car, 30).arrived);
    Vec3 parked = car.Pos();
    for (int i = 0; i < 120; ++i) {
        VehicleInputs in = ap.Update(car.State(), kDt);
        EXPECT_EQ(in.handbrake, 1.0f);
        EXPECT_EQ(in.throttle, 0.0f);
        car.Step(in, kDt);
    }
    EXPECT_EQ(car.Pos(), parked);
    car.z += 6; // shoved past the goal
    EXPECT_EQ(ap.Update(car.State(), kDt).handbrake, 0.0f);
    EXPECT_FALSE(ap.Arrived());
    Drive d = DriveUntilArrived(ap, car, 30);
    EXPECT_TRUE(d.arrived);
    EXPECT_LT(Distance(car.Pos(), {0, 0, 20}), 2.0f);
}

TEST(DriveAutopilot, NonsenseStatesGiveHoldingInputs) {
    DriveAutopilot ap;
    VehicleInputs in = ap.Update({}, kDt); // no path
    EXPECT_EQ(in.handbrake, 1.0f);
    ap.SetPath({{0, 0, 0}, {0, 0, 10}});
    for (DriveState s : {DriveState{{NAN, 0, 0}, {0, 0, 1}, 0}, DriveState{{0, 0, 0}, {0, 0, 0}, 0},
                         DriveState{{0, 0, 0}, {0, 1, 0}, 2}, DriveState{{0, 0, 0}, {0, 0, 1}, INFINITY}}) {
        in = ap.Update(s, kDt);
        for (float v : {in.steer, in.throttle, in.brake, in.handbrake})
            EXPECT_TRUE(std::isfinite(v));
        EXPECT_LE(std::fabs(in.steer), 1.0f);
    }
    in = ap.Update({{0, 0, 0}, {0, 0, 1}, 0}, NAN);
    EXPECT_TRUE(std::isfinite(in.throttle));
}

TEST(DriveAutopilot, FollowsANavmeshPathAroundTheWall) {
    NavSystem nav;
    ASSERT_TRUE(nav.SetMesh(navtest::Mesh()));
    DriveAutopilot ap;
    ASSERT_TRUE(ap.Plan(&nav, {0, 0, -20}, {0, 0, 20}));
    ASSERT_GE(ap.Path().size(), 3u);
    EXPECT_EQ(ap.Path().front(), Vec3(0, 0, -20));
    Bicycle car;
    car.z = -20;
    bool hitWall = false;
    Drive d = DriveUntilArrived(
        ap, car, 60, [&](const VehicleInputs&) { hitWall = hitWall || navtest::InWall(car.Pos(), 0.0f); });
    EXPECT_TRUE(d.arrived) << "at " << car.x << "," << car.z;
    EXPECT_FALSE(hitWall);
    EXPECT_LT(Distance(car.Pos(), {0, 0, 20}), 2.0f);

    // Without a mesh it falls back to the straight line.
    EXPECT_FALSE(ap.Plan(nullptr, {0, 0, 0}, {5, 0, 5}));
    EXPECT_EQ(ap.Path().size(), 2u);
}

namespace {
// Anything with the vehicle controller's face: a transform, a signed speed and the four input setters.
struct FakeVehicle {
    Transform t{nullptr};
    float speed = 0;
    VehicleInputs got;
    Transform& transform() { return t; }
    float Speed() const { return speed; }
    void SetSteer(float v) { got.steer = v; }
    void SetThrottle(float v) { got.throttle = v; }
    void SetBrake(float v) { got.brake = v; }
    void SetHandbrake(float v) { got.handbrake = v; }
};
} // namespace

TEST(DriveAutopilot, ApplyReadsTheVehiclePoseAndWritesItsInputs) {
    DriveAutopilot ap;
    ap.SetPath({{0, 0, 0}, {30, 0, 30}});
    FakeVehicle v;
    // Facing +Z with the goal ahead to the right: steer right, throttle on.
    ap.ApplyTo(v, kDt);
    EXPECT_GT(v.got.steer, 0.1f);
    EXPECT_GT(v.got.throttle, 0.0f);
    EXPECT_EQ(v.got.handbrake, 0.0f);
    // Turned round to face -Z at 10 m/s, the goal is behind on the left: full lock left, and brakes.
    v.t.SetRotation(Quat::Euler(0, 180, 0));
    v.speed = 10;
    ap.ApplyTo(v, kDt);
    EXPECT_LT(v.got.steer, -0.5f);
    EXPECT_GT(v.got.brake, 0.0f);
}

TEST(DriveAutopilot, KeepsItsDistanceFromSomethingInTheWayAndBacksOffWhenHeldUpLong) {
    DriveAutopilot ap;
    const DriveSettings& k = ap.Settings();
    ap.SetPath({{0, 0, 0}, {0, 0, 100}});
    Bicycle car;
    // A car standing in the road at z = 40 for 10 s, then gone.
    const float carAt = 40;
    float t = 0, closest = 1e9f, backedOffAt = -1;
    bool arrived = false;
    for (; t < 40 && !arrived; t += kDt) {
        DriveState st = car.State();
        bool there = t < 10;
        if (there) st.clearAhead = carAt - (car.z + k.bodyFront);
        VehicleInputs in = ap.Update(st, kDt);
        car.Step(in, kDt);
        if (there) closest = std::min(closest, carAt - (car.z + k.bodyFront));
        if (backedOffAt < 0 && ap.Reversing()) backedOffAt = t;
        arrived = ap.Arrived();
    }
    // Stops short of it, about the follow gap away.
    EXPECT_GT(closest, 0.5f * k.followGap);
    EXPECT_LT(closest, k.followGap + 1.0f);
    // It stood for its patience (the car might be waiting for it), then backed off once; then drove on.
    EXPECT_GT(backedOffAt, k.blockedPatience);
    EXPECT_LT(backedOffAt, 10.0f);
    EXPECT_TRUE(arrived) << "at " << car.z;
}

TEST(DriveAutopilot, TakesATightBendSlowerThanAWideOne) {
    // A straight, a quarter circle of radius r drawn as short corners, a straight.
    auto bend = [](float r) {
        std::vector<Vec3> p{{0, 0, -40}};
        for (int i = 0; i <= 8; ++i) {
            float a = i * kPi / 16;
            p.push_back({r - r * std::cos(a), 0, r * std::sin(a)});
        }
        p.push_back({r + 40, 0, r});
        return p;
    };
    auto topSpeedInBend = [&](float r) {
        DriveAutopilot ap;
        ap.SetPath(bend(r));
        Bicycle car;
        car.z = -40;
        float top = 0;
        DriveUntilArrived(ap, car, 60, [&](const VehicleInputs&) {
            if (car.z > 0.3f * r && car.x < 0.7f * r) top = std::max(top, std::fabs(car.v));
        });
        return top;
    };
    const float lateral = DriveSettings{}.lateralAccel;
    float tight = topSpeedInBend(6), wide = topSpeedInBend(30);
    EXPECT_LT(tight, std::sqrt(lateral * 6) + 1.0f);
    EXPECT_GT(wide, tight + 3.0f);
}
