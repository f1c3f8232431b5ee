// The van on a flat road mesh: how it accelerates, turns, brakes and holds, what the hand brake does, that a
// disabled controller applies nothing, and what it meets on the way.
#include <cmath>

#include "engine/core/Registry.h"
#include "engine/physics/MeshCollider.h"
#include "kits/vehicle/VehicleController.h"
#include "tests/engine/physics/PhysicsTestKit.h"

using namespace cv;
using namespace cv::testkit;

namespace {

// Drives a simulated van over a flat road and compares the resulting motion with limits on
// distance, time and angle. Tests call BuildRoad first, which fills the pointers van, vc, log and
// wheels and lets the suspension settle; the helpers dereference those pointers without a check. A
// test then sets inputs on the controller, advances the physics with Steps or the StepsTo helpers,
// and reads the pose, speed or wheel state. Inputs persist between steps until they are set again,
// so the order of the setter calls decides what the van does. Fifty steps make one second, and the
// van starts out facing +z.
struct VehicleDriving : PhysicsScene {
    GameObject* van = nullptr;
    VehicleController* vc = nullptr;
    EventLog* log = nullptr;
    std::vector<GameObject*> wheels;

    // The optional callback runs last, inside the same build, so it can add objects to a scene
    // that already holds the road and the van. Clearing the list first lets a test call this more
    // than once without keeping pointers from the former scene.
    void BuildRoad(const std::function<void(Scene&)>& extra = {}) {
        wheels.clear();
        Build([&](Scene& s) {
            GameObject* road = s.CreateObject("Road");
            const float l = 3000;
            // Two triangles form a square 6000 m on a side. Their corners are ordered so that the
            // cross product of the edges points to +y, the side the van stands on.
            road->AddComponent<MeshCollider>()->SetTriangles(
                {{-l, 0, -l}, {-l, 0, l}, {l, 0, l}, {-l, 0, -l}, {l, 0, l}, {l, 0, -l}});
            van = s.CreateObject("Van");
            van->SetTag("Player");
            vc = van->AddComponent<VehicleController>();
            for (int i = 0; i < 4; ++i)
                wheels.push_back(s.CreateObject("Wheel" + std::to_string(i), van));
            // The order matters to the tests: index 0 is a front wheel on the left (x below 0, z
            // above 1), and index 2 is read as a rear wheel.
            vc->wheels = wheels;
            log = van->AddComponent<EventLog>();
            if (extra) extra(s);
        });
        Steps(50); // settle on the suspension
    }
    Vec3 Pos() const { return van->transform().Position(); }
    // Yaw in degrees from -180 to 180, with 0 along +z and positive toward +x. A forward vector of
    // (1, 0, 0) gives atan2(1, 0), which is 90.
    float Heading() const {
        Vec3 f = van->transform().Forward();
        return std::atan2(f.x, f.z) * kRad2Deg;
    }
    // The limit keeps a van that never gets fast enough from hanging the test. Reaching it raises
    // no failure here, so a caller that ignores the result goes on at whatever speed was reached.
    int StepsTo(float kmh, int limit = 1500) {
        int n = 0;
        while (vc->SpeedKmh() < kmh && n < limit)
            Steps(1), ++n;
        return n;
    }
    // Takes the absolute speed, so it works in reverse as well. Standing means 0.05 m/s or less,
    // about 0.18 km/h; a van already that slow returns 0 without a step.
    int StepsToStop(int limit = 3000) {
        int n = 0;
        while (std::fabs(vc->Speed()) > 0.05f && n < limit)
            Steps(1), ++n;
        return n;
    }
    int WheelsDown() const {
        int n = 0;
        for (int i = 0; i < 4; ++i)
            n += vc->WheelOnGround(i);
        return n;
    }
};

TEST_F(VehicleDriving, RestsOnItsFourWheelsWithTheOriginOnTheRoad) {
    BuildRoad();
    EXPECT_EQ(WheelsDown(), 4);
    EXPECT_NEAR(Pos().y, 0, 0.05f);
    EXPECT_NEAR(vc->Speed(), 0, 0.01f);
    Steps(100);
    EXPECT_NEAR(Pos().x, 0, 0.01f);
    EXPECT_NEAR(Pos().z, 0, 0.01f);
    // Wheels drawn at their hubs, below the mounting points.
    EXPECT_NEAR(wheels[0]->transform().Position().y, vc->setup.wheelRadius, 0.05f);
    // Together with the next check this fixes wheel 0 as the front left one.
    EXPECT_LT(wheels[0]->transform().Position().x, 0);
    EXPECT_GT(wheels[0]->transform().Position().z, 1);
}

TEST_F(VehicleDriving, FullThrottleReachesAboutSixtyOnAStraightWithinSixToEightSeconds) {
    BuildRoad();
    vc->SetThrottle(1);
    float top = 0;
    for (int i = 0; i < 400; ++i) { // eight seconds
        Steps(1);
        top = std::max(top, vc->SpeedKmh());
        // The index counts from 0, so 149 is the 150th step: 150 / 50 = 3 seconds.
        if (i == 149) {
            EXPECT_GT(vc->SpeedKmh(), 30) << "after three seconds";
        }
    }
    EXPECT_GT(vc->SpeedKmh(), 57);
    EXPECT_LT(top, 62);
    EXPECT_NEAR(Pos().x, 0, 0.2f) << "straight";
    EXPECT_GT(Pos().z, 80);
    // The van runs along +z, so the z part of the body's velocity is its whole speed; 3.6 turns
    // m/s into km/h.
    EXPECT_NEAR(vc->SpeedKmh(), Dot(van->GetComponent<Rigidbody>()->Velocity(), {0, 0, 1}) * 3.6f, 0.1f);
    // Five more seconds at full throttle show that the speed has levelled off and is not still
    // creeping up.
    Steps(250);
    EXPECT_LT(vc->SpeedKmh(), 62);
}

TEST_F(VehicleDriving, NegativeThrottleReversesSlowly) {
    BuildRoad();
    vc->SetThrottle(-1);
    Steps(250);
    // Speed is in m/s and negative in reverse. -4 m/s is -14.4 km/h, so with the next check the
    // van must end between -14.4 and -21 km/h.
    EXPECT_LT(vc->Speed(), -4);
    EXPECT_GT(vc->SpeedKmh(), -21);
    EXPECT_LT(Pos().z, -10);
}

TEST_F(VehicleDriving, ThrottleAgainstTheMotionBrakesFirst) {
    BuildRoad();
    vc->SetThrottle(1);
    StepsTo(40);
    vc->SetThrottle(-1);
    float z = Pos().z;
    // The throttle stays at -1 throughout, so the stop is a passing moment between braking and
    // reversing. The limit of 500 lies above the 200 steps (four seconds) accepted below, so a
    // late stop fails there.
    int n = StepsToStop(500);
    EXPECT_LT(Pos().z - z, 20);
    EXPECT_LT(n, 200);
    Steps(100);
    EXPECT_LT(vc->Speed(), -1) << "then drives backwards";
}

TEST_F(VehicleDriving, TheBrakeStopsItFromFiftyInUnderTwentyMetresAndHoldsIt) {
    BuildRoad();
    vc->SetThrottle(1);
    StepsTo(50);
    vc->SetThrottle(0);
    vc->SetBrake(1);
    float z = Pos().z;
    StepsToStop();
    // 50 km/h is 13.9 m/s, and the mean deceleration is v² / 2d: stopping within 20 m takes at
    // least 4.8 m/s², while the 8 m bound below rules out more than about 12 m/s².
    EXPECT_LT(Pos().z - z, 20);
    EXPECT_GT(Pos().z - z, 8) << "not an instant stop";
    EXPECT_NEAR(Pos().x, 0, 0.2f);
    // With brake and throttle both at 0, no input holds the van any longer; it must still not
    // creep.
    vc->SetBrake(0);
    float stopped = Pos().z;
    Steps(100);
    EXPECT_NEAR(Pos().z, stopped, 0.05f) << "a standing van stays";
}

TEST_F(VehicleDriving, ReleasingTheThrottleCoastsToAStop) {
    BuildRoad();
    vc->SetThrottle(1);
    StepsTo(50);
    vc->SetThrottle(0);
    Steps(250);
    float v = vc->SpeedKmh();
    EXPECT_LT(v, 40);
    EXPECT_GT(v, 10) << "coasting, not braking";
    // Twenty more seconds, enough for rolling losses alone to bring it to rest.
    Steps(1000);
    EXPECT_NEAR(vc->Speed(), 0, 0.05f);
}

TEST_F(VehicleDriving, TheHandBrakeLocksTheRearWheelsAndStopsTheVan) {
    BuildRoad();
    vc->SetThrottle(1);
    StepsTo(40);
    vc->SetThrottle(0);
    vc->SetHandbrake(1);
    // Checked before a step has run: the lock follows the input at once, not the next physics
    // update.
    EXPECT_TRUE(vc->RearWheelsLocked());
    // One step lets the lock reach the wheels, so the spin recorded next is the value at which the
    // rear ones are held.
    Steps(1);
    float rear = vc->WheelSpin(2), front = vc->WheelSpin(0);
    float z = Pos().z;
    Steps(10);
    EXPECT_FLOAT_EQ(vc->WheelSpin(2), rear) << "the rear wheels slide";
    EXPECT_NE(vc->WheelSpin(0), front) << "the front ones roll";
    StepsToStop();
    EXPECT_LT(Pos().z - z, 25);
    EXPECT_NEAR(vc->Speed(), 0, 0.05f);
    vc->SetHandbrake(0);
    EXPECT_FALSE(vc->RearWheelsLocked());
}

// Positive steer turns right (toward +x); a quarter turn at town speed fits into a 12 m street.
TEST_F(VehicleDriving, SteeringTurnsTheVanTightlyAtTownSpeed) {
    for (float steer : {1.0f, -1.0f}) {
        SCOPED_TRACE(steer);
        // A fresh scene for each side, so that the second turn starts from the origin with no
        // speed or steering left over.
        BuildRoad();
        vc->SetThrottle(1);
        StepsTo(25);
        vc->SetThrottle(0.35f);
        vc->SetSteer(steer);
        Vec3 start = Pos();
        int n = 0;
        // The absolute heading ends the loop at a quarter turn to either side. Running into the
        // limit of 500 steps, ten seconds, fails the assertion below.
        while (std::fabs(Heading()) < 90 && n < 500)
            Steps(1), ++n;
        ASSERT_LT(n, 500);
        EXPECT_LT(Pos().z - start.z, 10);
        EXPECT_LT(std::fabs(Pos().x - start.x), 10);
        // Multiplying by steer folds both sides into one check: x = -5 with steer -1 gives 5, just
        // as x = 5 does with steer 1.
        EXPECT_GT((Pos().x - start.x) * steer, 3) << "toward the steered side";
        EXPECT_GT(vc->WheelSteerAngle() * steer, 10);
    }
}

TEST_F(VehicleDriving, SteeringIsGentlerAtSpeed) {
    BuildRoad();
    vc->SetSteer(1);
    Steps(20);
    float slow = vc->WheelSteerAngle();
    EXPECT_NEAR(slow, vc->setup.maxSteerAngle, 0.5f);
    // Straightened before the run-up, so that the van gains speed without circling.
    vc->SetSteer(0);
    vc->SetThrottle(1);
    StepsTo(58);
    vc->SetSteer(1);
    Steps(20);
    // With 34 degrees at a standstill, full steer near top speed must stay below about 20.4.
    EXPECT_LT(vc->WheelSteerAngle(), slow * 0.6f);
}

TEST_F(VehicleDriving, FullSteerAtTopSpeedDoesNotRollItOver) {
    BuildRoad();
    vc->SetThrottle(1);
    StepsTo(59);
    vc->SetSteer(1);
    // The y of the up vector is the cosine of the tilt: 1 is upright, and the bound of 0.9 allows
    // about 26 degrees. The minimum is kept over the whole run, so a brief lean counts too.
    float lowest = 1;
    for (int i = 0; i < 400; ++i) {
        Steps(1);
        lowest = std::min(lowest, van->transform().Up().y);
        if (i == 200) vc->SetSteer(-1); // and a swerve the other way
    }
    EXPECT_GT(lowest, 0.9f);
    EXPECT_EQ(WheelsDown(), 4);
    // Pulled while the steer is still -1 and the throttle still 1, so the rear locks in the middle
    // of a turn.
    vc->SetHandbrake(1);
    for (int i = 0; i < 300; ++i) {
        Steps(1);
        lowest = std::min(lowest, van->transform().Up().y);
    }
    EXPECT_GT(lowest, 0.9f);
    EXPECT_EQ(WheelsDown(), 4);
}

TEST_F(VehicleDriving, DrivingIntoAParkingSpotEntersItAndStaysWhileStopped) {
    GameObject* spot = nullptr;
    BuildRoad([&](Scene& s) {
        spot = Box(s, "Spot", {0, 1, 20}, {6, 3, 8}, true, "park");
        spot->AddComponent<EventLog>();
    });
    std::string tag;
    log->onEvent = [&](const std::string& kind, Collider& other) {
        if (kind == "enter") tag = other.Tag();
    };
    vc->SetThrottle(0.5f);
    int n = 0;
    while (log->Count("enter Spot") == 0 && n < 1000)
        Steps(1), ++n;
    ASSERT_LT(n, 1000);
    EXPECT_EQ(tag, "park");
    vc->SetThrottle(0);
    vc->SetBrake(1);
    StepsToStop();
    int stays = log->Count("stay Spot");
    Steps(100);
    // Exactly one stay event per step, also with the van at rest; a body that dropped its contacts
    // when idle would fall short.
    EXPECT_EQ(log->Count("stay Spot"), stays + 100);
    EXPECT_EQ(log->Count("exit Spot"), 0);
    // The spot logs the van as well, and a single entry shows that the wheels do not enter
    // separately.
    EXPECT_EQ(spot->GetComponent<EventLog>()->Count("enter Van"), 1);
}

TEST_F(VehicleDriving, ADisabledControllerKeepsItsInputsButAppliesNothing) {
    BuildRoad();
    vc->SetEnabled(false);
    vc->SetThrottle(1);
    vc->SetSteer(-1);
    Steps(100);
    EXPECT_EQ(vc->Throttle(), 1);
    EXPECT_EQ(vc->Steer(), -1);
    EXPECT_NEAR(vc->Speed(), 0, 0.01f);
    EXPECT_NEAR(Pos().z, 0, 0.01f);
    EXPECT_EQ(vc->WheelSteerAngle(), 0);
    EXPECT_EQ(WheelsDown(), 4) << "still on its suspension";
    // No input is set again here: the throttle of 1 given while disabled is what now drives the
    // van.
    vc->SetEnabled(true);
    Steps(100);
    EXPECT_GT(vc->SpeedKmh(), 15);
    // Switched off while driving: no drive, no brakes; it rolls on.
    float v = vc->Speed();
    // The throttle is still 1, yet it must not drive; losing less than a tenth in one second also
    // rules out braking.
    vc->SetEnabled(false);
    Steps(50);
    EXPECT_GT(vc->Speed(), 0.9f * v);
}

TEST_F(VehicleDriving, AKinematicVanIsMovedOnlyByItsTransform) {
    BuildRoad();
    Rigidbody* rb = van->GetComponent<Rigidbody>();
    rb->SetKinematic(true); // a navigation agent has taken over
    vc->SetThrottle(1);
    Vec3 parked = Pos();
    Steps(50);
    EXPECT_EQ(Pos(), parked);
    for (int i = 1; i <= 50; ++i) {
        // 0.2 m per step is 10 m/s, and 50 steps end at z = 10.
        van->transform().SetPosition({0, Pos().y, i * 0.2f});
        Steps(1);
    }
    EXPECT_NEAR(Pos().z, 10, 1e-4f);
    rb->SetKinematic(false);
    vc->SetThrottle(0);
    // The body is dynamic again and must not carry on at the speed of the scripted move: at 10 m/s
    // it would be far outside the 0.1 m allowed.
    Steps(50);
    EXPECT_NEAR(Pos().z, 10, 0.1f);
    EXPECT_EQ(WheelsDown(), 4);
}

TEST_F(VehicleDriving, MovingTheTransformOfADrivingVanResetsItThere) {
    BuildRoad();
    vc->SetThrottle(1);
    vc->SetSteer(0.5f);
    StepsTo(40);
    // Inputs are zeroed before the jump, so what is left to measure afterwards is the motion kept
    // from before it.
    vc->SetThrottle(0);
    vc->SetSteer(0);
    van->transform().SetPositionAndRotation({100, 0, 100}, Quat::Euler(0, 90, 0));
    Steps(1);
    // 40 km/h is 11.1 m/s, so a single step after the jump must have dropped nearly the whole
    // speed.
    EXPECT_LT(std::fabs(vc->Speed()), 0.5f);
    Steps(50);
    EXPECT_NEAR(Pos().x, 100, 0.1f);
    EXPECT_NEAR(Pos().z, 100, 0.1f);
    EXPECT_NEAR(Heading(), 90, 0.5f);
    EXPECT_EQ(WheelsDown(), 4);
}

TEST_F(VehicleDriving, ASmallCorrectionOfThePoseLeavesADrivingVanRolling) {
    BuildRoad();
    vc->SetThrottle(1);
    StepsTo(40);
    vc->SetThrottle(0);
    float before = vc->Speed();
    // A slight pitch, as a gun's kick writes it.
    Quat q = van->transform().Rotation();
    // The van faces +z, so one degree about the x axis tips its nose. Unlike the jump in the test
    // above, so small a change must not reset the velocity.
    van->transform().SetRotation(Quat::Euler(1, 0, 0) * q);
    Steps(3);
    EXPECT_GT(vc->Speed(), 0.9f * before);
    Steps(50);
    EXPECT_EQ(WheelsDown(), 4);
}

TEST_F(VehicleDriving, SteerIsKeptAsGivenAndTheOtherInputsAreClampedToTheirRanges) {
    BuildRoad();
    enum Input { Steer, Throttle, Brake, Handbrake };
    struct Case {
        Input input;
        float in, out;
    };
    // Steer passes through outside -1 to 1, throttle is cut to -1..1, and both brakes to 0..1.
    // Values that are not finite become 0 instead of the nearest bound: an infinite throttle gives
    // 0, not 1.
    const Case cases[] = {
        {Steer, 1.7f, 1.7f},   {Steer, -3, -3},
        {Steer, 0.25f, 0.25f}, {Throttle, 2, 1},
        {Throttle, -1.5f, -1}, {Brake, -1, 0},
        {Brake, 3, 1},         {Handbrake, 5, 1},
        {Handbrake, -0.1f, 0}, {Steer, std::nanf(""), 0},
        {Steer, -INFINITY, 0}, {Throttle, INFINITY, 0},
    };
    for (const Case& c : cases) {
        float got = 0;
        switch (c.input) {
        case Steer:
            vc->SetSteer(c.in);
            got = vc->Steer();
            break;
        case Throttle:
            vc->SetThrottle(c.in);
            got = vc->Throttle();
            break;
        case Brake:
            vc->SetBrake(c.in);
            got = vc->Brake();
            break;
        case Handbrake:
            vc->SetHandbrake(c.in);
            got = vc->Handbrake();
            break;
        }
        EXPECT_EQ(got, c.out) << int(c.input) << " " << c.in;
    }
    std::string err;
    // Setting by name follows the same rule as SetSteer: 2.5 is kept, not cut to 1.
    ASSERT_TRUE(Registry::Set(*vc, "steer", Value(2.5), &err)) << err;
    EXPECT_EQ(vc->Inputs().steer, 2.5f);
    Value v;
    ASSERT_TRUE(Registry::Get(*vc, "speed", v));
    EXPECT_TRUE(v.IsNumber());
    EXPECT_FALSE(Registry::Set(*vc, "speed", Value(3.0), &err)) << "read-only";
}

TEST_F(VehicleDriving, SteerPastOneTurnsTheWheelsNoFurtherThanFullLock) {
    BuildRoad();
    // At a standstill the whole steering angle is open; the wheels get there at the steering speed.
    struct Case {
        float steer, degrees;
    } cases[] = {{1.7f, 34}, {1, 34}, {0.5f, 17}, {-2.4f, -34}, {-1, -34}};
    for (const Case& c : cases) {
        vc->SetSteer(c.steer);
        // One second per case, on the same van, so each starts from the angle before it. The
        // longest way is from 17 to -34, 51 degrees.
        Steps(50);
        EXPECT_NEAR(vc->WheelSteerAngle(), c.degrees, 1e-3f) << c.steer;
        // The limit applies to the wheels alone; the stored input still reads 1.7 or -2.4.
        EXPECT_EQ(vc->Steer(), c.steer);
    }
}

TEST_F(VehicleDriving, AHiddenVanStopsAndComesBackOnItsWheels) {
    BuildRoad();
    vc->SetThrottle(1);
    Steps(50);
    van->SetActive(false);
    Steps(50);
    // Read while the van is still inactive, as the mark it must not fall behind once it is back.
    float z = Pos().z;
    van->SetActive(true);
    vc->SetThrottle(0);
    vc->SetBrake(1);
    Steps(100);
    EXPECT_EQ(WheelsDown(), 4);
    EXPECT_NEAR(vc->Speed(), 0, 0.05f);
    EXPECT_GT(Pos().z, z - 0.1f);
}

} // namespace
