/*
 * Drives a PlayerController the way the on-screen controls do, by calling its methods by name, and
 * checks what reaches the van's VehicleController. The fixture builds a small scene with a van, a
 * brake light, gear and hand brake objects and a steering wheel, then runs frames so that the
 * controller can start. The tests issue a list of named calls and read back throttle, brake, hand
 * brake and steer, along with the objects shown. Gear and lock state carry over from call to call,
 * so the table tests for them rebuild the scene for each case. Steering differs from the pedals:
 * the frame tick may overwrite what a call has written.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Prefs.h"
#include "engine/core/Registry.h"
#include "engine/physics/Rigidbody.h"
#include "game/driving/PlayerController.h"
#include "game/mission/BrakeLights.h"
#include "game/mission/GamePlay.h"
#include "kits/steeringwheel/SteeringWheel.h"
#include "kits/vehicle/VehicleController.h"
#include "tests/driving/DrivingTestKit.h"

namespace cv::drivingtest {
namespace {

// One call by its registered name with its arguments, so that a case can hold a whole sequence of
// presses as data.
struct Op {
    const char* name;
    std::vector<Value> args;
};

// The pointers belong to the scene built last; BuildScene replaces them, so a pointer copied
// before a rebuild must not be used after it.
struct PlayerControllerTest : DrivingFixture {
    PlayerController* pc = nullptr;
    GamePlay* game = nullptr;
    GameObject* van = nullptr;
    VehicleController* vc = nullptr;
    GameObject* light = nullptr;
    GameObject* gear = nullptr;
    GameObject* lock = nullptr;
    GameObject* release = nullptr;

    void SetUp() override { BuildScene(true); }

    // With vanChosen false the van still exists and carries its tag, but GamePlay does not point
    // to it. That is how a test gets a controller that starts without a vehicle.
    void BuildScene(bool vanChosen) {
        Build([&](Scene& s) {
            van = s.CreateObject("Van");
            van->SetTag("Player");
            van->AddComponent<Rigidbody>()->SetKinematic(true);
            vc = van->AddComponent<VehicleController>();
            light = s.CreateObject("Brake Light", van);
            // Dark at first, so a lit lamp can only come from a call made by the test.
            light->SetActive(false);
            van->AddComponent<BrakeLights>()->BrakeLight = light;

            GameObject* gm = s.CreateObject("GameManager");
            game = gm->AddComponent<GamePlay>();
            if (vanChosen) game->Van = van;

            // The order of the two children matters: ForwardShown and ReverseShown look them up by
            // index, 0 for forward and 1 for reverse.
            gear = s.CreateObject("Gear", canvas);
            s.CreateObject("D", gear);
            s.CreateObject("R", gear)->SetActive(false);
            lock = s.CreateObject("Lock", canvas);
            release = s.CreateObject("Release", canvas);
            release->SetActive(false);
            GameObject* wheel = Box("SteeringWheel", {40, 40}, {280, 280});
            wheel->AddComponent<SteeringWheel>();

            pc = s.CreateObject("UIManager")->AddComponent<PlayerController>();
            // The references are filled in before the first frames run, because the controller
            // resolves its vehicle from them when it starts.
            pc->game_play = gm;
            pc->Steer = wheel;
            pc->Gear = gear;
            // Index 0 is the object shown while the brake is unlocked, index 1 the one shown while
            // it is locked. Swapping them would invert the lockShown and releaseShown columns
            // below.
            pc->HandBrakeBtn = {lock, release};
        });
        Frames(); // starts
    }

    // An unknown name or a refused argument fails here with the registry's message. The assertion
    // leaves only this helper, so the remaining calls are skipped while the calling test goes on.
    void Run(const std::vector<Op>& ops) {
        for (const Op& op : ops) {
            std::string err;
            ASSERT_TRUE(Registry::Call(*pc, op.name, op.args, nullptr, &err)) << op.name << ": " << err;
        }
    }
    // Both children are checked, so a state with both or neither shown counts as neither gear.
    bool ForwardShown() const { return gear->Child(0)->ActiveSelf() && !gear->Child(1)->ActiveSelf(); }
    bool ReverseShown() const { return !gear->Child(0)->ActiveSelf() && gear->Child(1)->ActiveSelf(); }
};

TEST_F(PlayerControllerTest, StartFindsTheVanAndSelectsTheForwardGear) {
    EXPECT_EQ(pc->vehicle, van);
    EXPECT_EQ(pc->vc, vc);
    EXPECT_EQ(pc->bl, van->GetComponent<BrakeLights>());
    EXPECT_TRUE(pc->flag);
    EXPECT_FALSE(pc->flag1);
    EXPECT_FALSE(pc->flag2);
    EXPECT_TRUE(ForwardShown());
}

// GearBox selects the gear held in flag1 and then flips flag1, while GearOption sets the gear and
// leaves flag1 alone. From the start (flag true, flag1 false) one press gives reverse with flag1
// true, and a second gives forward with flag1 false. After GearOption(false) flag1 is still false,
// so the first press selects reverse again.
TEST_F(PlayerControllerTest, GearSequencesAndTheThrottleSign) {
    struct Case {
        const char* what;
        std::vector<Op> ops;
        bool forward;
        bool nextToggleForward; // flag1
    };
    const std::vector<Case> cases = {
        {"fresh", {}, true, false},
        {"one press", {{"GearBox", {}}}, false, true},
        {"two presses", {{"GearBox", {}}, {"GearBox", {}}}, true, false},
        {"three presses", {{"GearBox", {}}, {"GearBox", {}}, {"GearBox", {}}}, false, true},
        {"direct reverse", {{"GearOption", {Value(false)}}}, false, false},
        // The toggle's memory still holds reverse, so the press keeps reverse; the next one selects forward.
        {"direct reverse, press", {{"GearOption", {Value(false)}}, {"GearBox", {}}}, false, true},
        {"direct reverse, two presses",
         {{"GearOption", {Value(false)}}, {"GearBox", {}}, {"GearBox", {}}},
         true,
         false},
        {"press, direct forward", {{"GearBox", {}}, {"GearOption", {Value(true)}}}, true, true},
        {"press, direct forward, press",
         {{"GearBox", {}}, {"GearOption", {Value(true)}}, {"GearBox", {}}},
         true,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh scene puts flag and flag1 back to their starting values; otherwise a case would
        // begin in the gear the last one left.
        BuildScene(true);
        Run(c.ops);
        EXPECT_EQ(pc->flag, c.forward);
        EXPECT_EQ(pc->flag1, c.nextToggleForward);
        EXPECT_TRUE(c.forward ? ForwardShown() : ReverseShown());
        Run({{"throttleInput", {Value(1)}}});
        EXPECT_FLOAT_EQ(vc->Throttle(), c.forward ? 1.0f : -1.0f);
        Run({{"throttleInput", {Value(0)}}});
        EXPECT_FLOAT_EQ(vc->Throttle(), 0.0f);
    }
}

// The gear's sign is applied when the pedal call arrives, not on the change of gear. Here 1 is
// written in forward, GearBox selects reverse and the 1 stays; the repeated pedal call then writes
// -1.
TEST_F(PlayerControllerTest, ChangingGearWithThePedalHeldKeepsTheThrottleUntilTheNextPedalEvent) {
    Run({{"throttleInput", {Value(1)}}, {"GearBox", {}}});
    EXPECT_FLOAT_EQ(vc->Throttle(), 1.0f);
    Run({{"throttleInput", {Value(1)}}});
    EXPECT_FLOAT_EQ(vc->Throttle(), -1.0f);
}

TEST_F(PlayerControllerTest, HandBrakeLockAndBrakeLightCases) {
    // The lamp and the lock are listed apart from the inputs because they change separately:
    // locking sets brake and hand brake to 1 without lighting the lamp, while holding the hand
    // brake lights it and leaves the brake at 0.
    struct Expect {
        float brake, handbrake, throttle;
        bool light, lockShown, releaseShown, locked;
    };
    struct Case {
        const char* what;
        std::vector<Op> ops;
        Expect e;
    };
    // SetHandBrake(true) sets the lock, and HandBrake does nothing until it is released. The
    // throttle call zeroes brake and hand brake in either state but touches neither the lock nor
    // the lamp, hence throttle 1 with the lock still on.
    const std::vector<Case> cases = {
        {"lock", {{"SetHandBrake", {Value(true)}}}, {1, 1, 0, false, false, true, true}},
        {"locked: the hand brake control is ignored",
         {{"SetHandBrake", {Value(true)}}, {"HandBrake", {Value(0)}}, {"HandBrake", {Value(1)}}},
         {1, 1, 0, false, false, true, true}},
        {"locked: the pedal clears the inputs, the lock stays",
         {{"SetHandBrake", {Value(true)}}, {"throttleInput", {Value(1)}}},
         {0, 0, 1, false, false, true, true}},
        {"lock and release",
         {{"SetHandBrake", {Value(true)}}, {"SetHandBrake", {Value(false)}}},
         {0, 0, 0, false, true, false, false}},
        {"hand brake held twice",
         {{"HandBrake", {Value(1)}}, {"HandBrake", {Value(1)}}},
         {0, 1, 0, true, true, false, false}},
        {"hand brake held and let go",
         {{"HandBrake", {Value(1)}}, {"HandBrake", {Value(0)}}},
         {0, 0, 0, false, true, false, false}},
        {"the pedal releases a held hand brake's input but not its light",
         {{"HandBrake", {Value(1)}}, {"throttleInput", {Value(1)}}},
         {0, 0, 1, true, true, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BuildScene(true);
        Run(c.ops);
        EXPECT_FLOAT_EQ(vc->Brake(), c.e.brake);
        EXPECT_FLOAT_EQ(vc->Handbrake(), c.e.handbrake);
        EXPECT_FLOAT_EQ(vc->Throttle(), c.e.throttle);
        EXPECT_EQ(light->ActiveSelf(), c.e.light);
        EXPECT_EQ(lock->ActiveSelf(), c.e.lockShown);
        EXPECT_EQ(release->ActiveSelf(), c.e.releaseShown);
        EXPECT_EQ(pc->flag2, c.e.locked);
    }
}

TEST_F(PlayerControllerTest, HandBrakeLogsTheGear) {
    // Takes whatever was logged while the scene was built, so that the comparison below sees just
    // the lines of the three calls.
    Log::Take();
    Run({{"HandBrake", {Value(1)}}, {"SteerControls", {Value(-1)}}, {"GearOption", {Value(false)}}});
    std::vector<std::string> lines;
    for (auto& l : Log::Take())
        lines.push_back(l.text);
    EXPECT_EQ(lines,
              (std::vector<std::string>{"HandBrake True", "val value -1", "Flags False N_Flag False"}));
}

TEST_F(PlayerControllerTest, SteeringOptionsDecideWhatTheFrameTickWrites) {
    struct Case {
        int steer;
        Vec3 tilt;
        float expected; // the steer input after SteerControls(1) and a few frames
    };
    const std::vector<Case> cases = {
        {0, {0.37f, 0, -0.9f}, 0.0f},  // the wheel at rest overwrites the button value
        {1, {0.37f, 0, -0.9f}, 1.0f},  // buttons only: the tick leaves the last written value
        {7, {0.37f, 0, -0.9f}, 1.0f},  // an unknown option behaves like the buttons
        {2, {0.37f, 0, -0.9f}, 0.37f}, // tilt, the raw x component, not scaled
        {2, {0, 0, -1}, 0.0f},         // lying flat
        {2, {-0.8f, 0.1f, -0.6f}, -0.8f},
    };
    // The scene is not rebuilt between cases, so a changed steer preference has to take effect
    // while the controller is running.
    for (const Case& c : cases) {
        SCOPED_TRACE("steer " + std::to_string(c.steer));
        Prefs::SetInt("steer", c.steer);
        In().SetTilt(c.tilt.x, c.tilt.y, c.tilt.z);
        Run({{"SteerControls", {Value(1)}}});
        // The button's value arrives at once, before a frame has run. The check after the frames
        // then shows whether the tick replaced it: option 0 turns the 1 into the resting wheel's
        // 0, option 1 leaves it.
        EXPECT_FLOAT_EQ(vc->Steer(), 1.0f);
        Frames(3);
        EXPECT_FLOAT_EQ(vc->Steer(), c.expected);
    }
}

TEST_F(PlayerControllerTest, TiltIsPassedOnUnclamped) {
    Prefs::SetInt("steer", 2);
    In().SetTilt(1.6f, 0, -0.2f);
    Frames(2);
    // The steer input is the raw x; only the kit's wheels stop at full lock.
    EXPECT_FLOAT_EQ(vc->Steer(), 1.6f);
    In().SetTilt(-1.6f, 0, -0.2f);
    Frames(2);
    EXPECT_FLOAT_EQ(vc->Steer(), -1.6f);
}

TEST_F(PlayerControllerTest, AMissingControllerIsFetchedAgainByTheWheelOption) {
    // Replaces the scene from SetUp with one whose GamePlay has no van.
    BuildScene(false);
    Prefs::SetInt("steer", 0);
    EXPECT_EQ(pc->vc, nullptr);
    Run({{"SteerControls", {Value(1)}}, {"throttleInput", {Value(1)}}}); // nothing to write to
    EXPECT_FLOAT_EQ(vc->Steer(), 0.0f);
    EXPECT_FLOAT_EQ(vc->Throttle(), 0.0f);
    // Choosing the van late is enough: with steer option 0 the next frames find the missing
    // controller, and no second start is needed.
    game->Van = van;
    Frames();
    EXPECT_EQ(pc->vc, vc);
    EXPECT_EQ(pc->vehicle, van);
    Run({{"SteerControls", {Value(1)}}});
    Frames();
    EXPECT_FLOAT_EQ(vc->Steer(), 0.0f); // the wheel's value from now on
}

} // namespace
} // namespace cv::drivingtest
