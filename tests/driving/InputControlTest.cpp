/*
 * Feeds fake buttons, sticks, triggers and D-pad axes to the input mapper and checks the values it
 * publishes for the first-person kit. Most tests share a fixture with the player and the mapper on
 * one object: a test sets input, runs a frame so that the mapper samples it, and only then reads
 * the fields. Input stays set until it is changed, so the cases of a table run in order on one
 * scene and must clear what they do not want.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/camera/Camera.h"
#include "game/driving/InputControl.h"
#include "kits/firstperson/FPSMouseLook.h"
#include "kits/firstperson/FPSPlayer.h"
#include "kits/firstperson/FPSWalker.h"
#include "kits/firstperson/FPSWeapon.h"
#include "tests/driving/DrivingTestKit.h"

namespace cv::drivingtest {
namespace {

// The dead zone works on the stick's length, not on each axis, and the rest is stretched so that
// full deflection still gives 1. With an edge of 0.25, a length of 0.625 becomes (0.625 - 0.25) /
// 0.75 = 0.5. The pair 0.15, 0.2 has length 0.25, exactly the edge, and gives zero.
TEST(InputControlDeadzone, RadialDeadZoneRescalesFromItsEdge) {
    struct Case {
        Vec2 raw, expected;
    };
    const Case cases[] = {
        {{0.2f, 0}, {0, 0}},
        {{0, -0.2f}, {0, 0}},
        {{0.25f, 0}, {0, 0}},
        {{1, 0}, {1, 0}},
        {{0.625f, 0}, {0.5f, 0}},
        {{0, -0.625f}, {0, -0.5f}},
        {{0.6f, 0.8f}, {0.6f, 0.8f}},
        {{0.15f, 0.2f}, {0, 0}},
        {{0, 0}, {0, 0}},
    };
    for (const Case& c : cases) {
        Vec2 out = InputControl::ApplyDeadzone(c.raw, 0.25f);
        EXPECT_NEAR(out.x, c.expected.x, 1e-5) << c.raw.x << "," << c.raw.y;
        EXPECT_NEAR(out.y, c.expected.y, 1e-5) << c.raw.x << "," << c.raw.y;
    }
}

struct InputControlTest : DrivingFixture {
    InputControl* ic = nullptr;
    FPSPlayer* player = nullptr;

    void SetUp() override {
        Build([&](Scene& s) {
            GameObject* fp = s.CreateObject("FP Player");
            player = fp->AddComponent<FPSPlayer>();
            ic = fp->AddComponent<InputControl>();
        });
        Frames();
    }
    // Releases the six buttons before pressing the listed ones, so a case inherits none from the
    // case before. Axes are left as they are.
    void Hold(const std::vector<std::string>& buttons) {
        for (const char* b : {"Left", "Right", "Forward", "Back", "Fire", "Zoom"})
            In().SetButton(b, false);
        for (auto& b : buttons)
            In().SetButton(b, true);
    }
};

TEST_F(InputControlTest, MovementIsTheButtonsPlusTheJoystick) {
    struct Case {
        std::vector<std::string> buttons;
        Vec2 stick;
        float moveXButton, moveYButton, moveX, moveY;
    };
    const std::vector<Case> cases = {
        {{}, {0, 0}, 0, 0, 0, 0},
        {{"Left"}, {0, 0}, -1, 0, -1, 0},
        {{"Right"}, {0, 0}, 1, 0, 1, 0},
        {{"Left", "Right"}, {1, 0}, 0, 0, 1, 0},
        {{"Right"}, {1, 0}, 1, 0, 2, 0},
        {{"Forward"}, {0, 0.625f}, 0, 1, 0, 1.5f},
        {{"Forward", "Back"}, {0, 0}, 0, 0, 0, 0},
        {{"Back", "Left"}, {0, -0.2f}, -1, -1, -1, -1},
    };
    for (const Case& c : cases) {
        Hold(c.buttons);
        In().SetAxis("Joystick Move X", c.stick.x);
        In().SetAxis("Joystick Move Y", c.stick.y);
        Frames();
        SCOPED_TRACE(::testing::PrintToString(c.buttons));
        EXPECT_FLOAT_EQ(ic->moveXButton, c.moveXButton);
        EXPECT_FLOAT_EQ(ic->moveYButton, c.moveYButton);
        EXPECT_NEAR(ic->moveX, c.moveX, 1e-5);
        EXPECT_NEAR(ic->moveY, c.moveY, 1e-5);
    }
}

// Past the dead zone the look stick acts as if squared with its sign kept: 0.625 becomes 0.5 and
// then 0.25, and -1 stays -1. One axis is driven at a time to show that the idle one reads 0.
TEST_F(InputControlTest, LookJoystickIsAcceleratedToOneAtSixtyFramesPerSecond) {
    struct Case {
        float stick, perFrame;
    };
    const Case cases[] = {{0.625f, 0.25f}, {1.0f, 1.0f}, {-1.0f, -1.0f}, {0.2f, 0.0f}};
    Frames(30); // the smoothed frame time settles at 1/60
    for (const Case& c : cases) {
        In().SetAxis("Joystick Look X", c.stick);
        In().SetAxis("Joystick Look Y", 0);
        Frames();
        EXPECT_NEAR(ic->lookX, c.perFrame, 1e-3) << c.stick;
        EXPECT_FLOAT_EQ(ic->lookY, 0.0f);
        In().SetAxis("Joystick Look X", 0);
        In().SetAxis("Joystick Look Y", c.stick);
        Frames();
        EXPECT_NEAR(ic->lookY, c.perFrame, 1e-3) << c.stick;
        EXPECT_FLOAT_EQ(ic->lookX, 0.0f);
    }
    In().SetAxis("Joystick Look Y", 0);
    // The raw pointer axis comes on top.
    In().SetAxis("Joystick Look X", 0.625f);
    In().SetAxis("Mouse X", 2);
    Frames();
    EXPECT_NEAR(ic->lookX, 2.25f, 1e-3);
}

// The limit itself does not count: 0.1 is released and 0.11 is held. Trigger and button are
// alternatives, so either one alone is enough to hold fire or zoom.
TEST_F(InputControlTest, TriggersFireAndZoomAboveATenthOrElseTheButtons) {
    struct Case {
        float trigger;
        bool button;
        bool held;
    };
    const Case cases[] = {{0, false, false}, {0.1f, false, false}, {0.11f, false, true},
                          {0, true, true},   {0.1f, true, true},   {1, false, true}};
    for (const Case& c : cases) {
        In().SetAxis("Xbox R Trigger", c.trigger);
        In().SetAxis("Xbox L Trigger", c.trigger);
        Hold(c.button ? std::vector<std::string>{"Fire", "Zoom"} : std::vector<std::string>{});
        Frames();
        EXPECT_EQ(ic->fireHold, c.held) << c.trigger << " " << c.button;
        EXPECT_EQ(ic->zoomHold, c.held) << c.trigger << " " << c.button;
    }
}

// A press flag is true on the frame the axis leaves 0 and false on the next, while the hold flag
// follows the axis. The rows depend on each other because the flags carry state between frames. In
// the flip from 1 to -1, the right press flag was set one frame earlier and the left side does not
// clear it, so both are true.
TEST_F(InputControlTest, DpadPressFlagsLastOneFramePerHold) {
    struct Frame {
        float x, y;
        bool leftHold, rightHold, leftPress, rightPress, upHold, downHold, upPress, downPress;
    };
    // Each row is one frame with the D-pad axes at x, y.
    const std::vector<Frame> frames = {
        {1, 0, false, true, false, true, false, false, false, false},
        {1, 0, false, true, false, false, false, false, false, false},
        {1, 0, false, true, false, false, false, false, false, false},
        {0, 0, false, false, false, false, false, false, false, false},
        {1, 1, false, true, false, true, true, false, true, false},
        // Flipped between two frames: the other side's press flag keeps its value until the axis returns to
        // 0.
        {-1, -1, true, false, true, true, false, true, true, true},
        {-1, -1, true, false, false, true, false, true, true, false},
        {0, 0, false, false, false, false, false, false, false, false},
        {-1, 0, true, false, true, false, false, false, false, false},
    };
    int i = 0;
    for (const Frame& f : frames) {
        In().SetAxis("Xbox Dpad X", f.x);
        In().SetAxis("Xbox Dpad Y", f.y);
        Frames();
        SCOPED_TRACE("frame " + std::to_string(i++));
        EXPECT_EQ(ic->xboxDpadLeftHold, f.leftHold);
        EXPECT_EQ(ic->xboxDpadRightHold, f.rightHold);
        EXPECT_EQ(ic->xboxDpadLeftPress, f.leftPress);
        EXPECT_EQ(ic->xboxDpadRightPress, f.rightPress);
        EXPECT_EQ(ic->xboxDpadUpHold, f.upHold);
        EXPECT_EQ(ic->xboxDpadDownHold, f.downHold);
        EXPECT_EQ(ic->xboxDpadUpPress, f.upPress);
        EXPECT_EQ(ic->xboxDpadDownPress, f.downPress);
    }
}

// During a restart, movement, direction holds and look keep their last values, while fire is
// forced off. Left is held throughout, yet moveX stays 1 and turns to -1 only on the first frame
// after the restart.
TEST_F(InputControlTest, RestartingFreezesEverythingButFire) {
    Hold({"Right", "Fire"});
    In().SetAxis("Joystick Look X", 1);
    Frames();
    ASSERT_TRUE(ic->fireHold);
    ASSERT_FLOAT_EQ(ic->moveX, 1.0f);
    player->restarting = true;
    Hold({"Left", "Fire"});
    In().SetAxis("Joystick Look X", 0);
    Frames();
    EXPECT_FALSE(ic->fireHold);
    EXPECT_FLOAT_EQ(ic->moveX, 1.0f);
    EXPECT_TRUE(ic->rightHold);
    EXPECT_GT(ic->lookX, 0.5f);
    player->restarting = false;
    Frames();
    EXPECT_TRUE(ic->fireHold);
    EXPECT_FLOAT_EQ(ic->moveX, -1.0f);
}

TEST_F(InputControlTest, OtherKitActionFlagsStayFalseAndDoFireOnlyLogs) {
    Hold({"Left", "Right", "Forward", "Back", "Fire", "Zoom"});
    In().SetAxis("Xbox Dpad X", 1);
    Frames(3);
    Log::Take();
    ic->doFire(true);
    EXPECT_TRUE(Logged("DDDDDDDDDD"));
    for (bool f : {ic->reloadPress, ic->jumpHold, ic->crouchHold, ic->sprintHold, ic->useHold, ic->pausePress,
                   ic->selectNextPress, ic->selectWeap1Press, ic->selectWeap0Press, ic->restartHold})
        EXPECT_FALSE(f);
    EXPECT_FLOAT_EQ(ic->mouseWheel, 0.0f);
}

// With no player on its object the mapper has nothing to publish for: the holds stay false
// although the buttons are down, and the frames must run with a null player pointer.
TEST_F(DrivingFixture, WithoutAFirstPersonPlayerNothingIsMapped) {
    InputControl* ic = nullptr;
    Build([&](Scene& s) { ic = s.CreateObject("Lone")->AddComponent<InputControl>(); });
    In().SetButton("Right", true);
    In().SetButton("Fire", true);
    Frames(2);
    EXPECT_EQ(ic->FPSPlayerComponent, nullptr);
    EXPECT_FALSE(ic->rightHold);
    EXPECT_FALSE(ic->fireHold);
}

// The phases build on each other in one scene. Ten frames of pointer axis 1 turn the player 20
// degrees, so 2 degrees a frame. Fire and Zoom are never released, which means they are still held
// when the restart begins.
TEST_F(DrivingFixture, TheFirstPersonKitWalksLooksFiresAndZoomsOnThePublishedValues) {
    FPSPlayer* player = nullptr;
    FPSWeapon* weapon = nullptr;
    Camera* cam = nullptr;
    Build([&](Scene& s) {
        GameObject* fp = s.CreateObject("FP Player");
        player = fp->AddComponent<FPSPlayer>();
        fp->AddComponent<InputControl>();
        fp->AddComponent<FPSWalker>();
        GameObject* view = s.CreateObject("View", fp);
        cam = view->AddComponent<Camera>();
        fp->AddComponent<FPSMouseLook>()->view = view;
        weapon = fp->AddComponent<FPSWeapon>();
        weapon->camera = cam;
    });
    Frames();
    In().SetButton("Forward", true);
    Frames(60);
    EXPECT_NEAR(player->transform().Position().z, 4.0f, 0.2f); // a second at walking speed
    In().SetButton("Forward", false);
    In().SetAxis("Mouse X", 1);
    Frames(10);
    In().SetAxis("Mouse X", 0);
    EXPECT_NEAR(player->transform().EulerAngles().y, 20.0f, 0.5f);
    In().SetButton("Fire", true);
    In().SetButton("Zoom", true);
    Frames(60);
    EXPECT_GE(weapon->RoundsFired(), 6);
    EXPECT_TRUE(weapon->Zoomed());
    EXPECT_LT(cam->fieldOfView, 35.0f);
    // A restart stands the player still at its start and stops the fire.
    player->Restart();
    // Read after the restart call with Fire still held, so a shot during the next 30 frames would
    // show up as a difference.
    int rounds = weapon->RoundsFired();
    In().SetButton("Forward", true);
    Frames(30);
    EXPECT_EQ(weapon->RoundsFired(), rounds);
    EXPECT_NEAR(player->transform().Position().z, 0.0f, 1e-4);
    Frames(60);
    EXPECT_FALSE(player->restarting);
    EXPECT_GT(player->transform().Position().z, 0.5f);
}

} // namespace
} // namespace cv::drivingtest
