/*
 * Checks three pointer-driven behaviours by feeding pointer input and running frames: an orbit
 * camera that coasts after a drag, a free look that follows the pointer axes, and an object that
 * sits at the pointer. The orbit tests share a scene with a UI button, because a press that begins
 * on the button must not turn the camera, while one in the open view must.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/ui/Button.h"
#include "engine/ui/EventTrigger.h"
#include "game/driving/FPSCamMove.h"
#include "game/driving/MouseDrag.h"
#include "game/driving/Velkor.h"
#include "tests/driving/DrivingTestKit.h"

namespace cv::drivingtest {
namespace {

// One turn at most is added or removed before the clamp: -400 becomes -40, but 725 becomes 365 and
// is then held at 90. An angle of exactly -360 is not wrapped, so it gives -90 and not 0.
TEST(VelkorClampAngle, WrapsOnceThenClamps) {
    struct Case {
        float angle, expected;
    };
    const Case cases[] = {{-400, -40}, {400, 40},   {-720, -90}, {30, 30},        {100, 90},
                          {-100, -90}, {-360, -90}, {725, 90},   {-89.5f, -89.5f}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(Velkor::ClampAngle(c.angle, -90, 90), c.expected) << c.angle;
}

struct VelkorTest : DrivingFixture {
    Velkor* orbit = nullptr;
    GameObject* button = nullptr;
    const Vec2 view{800, 400}; // open 3D view, no UI under it

    void SetUp() override {
        Build([&](Scene& s) {
            button = Box("Button", {100, 100}, {100, 100});
            button->AddComponent<Button>();
            GameObject* cam = s.CreateObject("Camera Pivot");
            orbit = cam->AddComponent<Velkor>();
            orbit->target = s.CreateObject("Target");
        });
        Frames();
    }
    // A press, `steps` moves of `delta` pixels each in their own frame, then the release.
    void Drag(Vec2 from, Vec2 delta, int steps) {
        In().PointerDown(0, from.x, from.y);
        Frames();
        Vec2 p = from;
        for (int i = 0; i < steps; ++i) {
            p = p + delta;
            In().PointerMove(0, p.x, p.y);
            Frames();
        }
        In().PointerUp(0);
        Frames();
    }
    float Yaw() const { return orbit->rotationYAxis; }
};

TEST_F(VelkorTest, DragTurnsWithInertiaAndPitchStaysWithinItsLimits) {
    Drag(view, {10, 0}, 5);
    float afterDrag = Yaw();
    float speed = orbit->velocityX;
    EXPECT_GT(afterDrag, 0.0f);
    Frames(30);
    EXPECT_GT(Yaw(), afterDrag) << "the orbit keeps turning after the pointer is lifted";
    // Thirty ticks at 29/30 leave about 36 percent of the speed the drag ended with.
    EXPECT_NEAR(orbit->velocityX, speed * std::pow(29.0f / 30.0f, 30.0f), 1e-3) << "29/30 kept per late tick";

    for (int i = 0; i < 6; ++i)
        Drag({640, 100}, {0, 40}, 12);
    EXPECT_FLOAT_EQ(orbit->rotationXAxis, orbit->yMinLimit);
    for (int i = 0; i < 12; ++i)
        Drag({640, 600}, {0, -40}, 12);
    EXPECT_FLOAT_EQ(orbit->rotationXAxis, orbit->yMaxLimit);
    // Speed left over from the last drag still pushes on the pitch, so the limit has to hold while
    // coasting too.
    Frames(200);
    EXPECT_FLOAT_EQ(orbit->rotationXAxis, orbit->yMaxLimit);

    // Yaw grows past a full turn without wrapping (level pitch, so the heading reads back cleanly).
    orbit->rotationXAxis = 0;
    for (int i = 0; i < 10; ++i)
        Drag({100, 600}, {100, 0}, 10);
    // After 300 ticks the speed is down to less than a ten-thousandth, so yaw and transform have
    // settled before they are compared.
    Frames(300);
    EXPECT_GT(Yaw(), 360.0f);
    Vec3 e = orbit->transform().EulerAngles();
    EXPECT_NEAR(std::fmod(Yaw(), 360.0f), e.y, 0.05);
}

TEST_F(VelkorTest, ADragThatStartsOnAButtonDoesNotTurnUntilItIsReleased) {
    // The press selects the button; sliding off it into the view still belongs to the UI.
    In().PointerDown(0, 150, 150);
    Frames();
    Vec2 p{150, 150};
    for (int i = 0; i < 20; ++i) {
        p = p + Vec2{30, 10};
        In().PointerMove(0, p.x, p.y);
        Frames();
    }
    EXPECT_FLOAT_EQ(Yaw(), 0.0f);
    EXPECT_FALSE(orbit->isPointerUp);
    In().PointerUp(0);
    Frames();
    EXPECT_TRUE(orbit->isPointerUp) << "the control reported the release";
    // A fresh drag in the view turns it again.
    Drag(view, {10, 0}, 5);
    EXPECT_GT(Yaw(), 0.0f);
}

// Six presses on the same button must not stack up listeners, so only entries owned by this orbit
// are counted. The drags move 6 pixels each.
TEST_F(VelkorTest, ThePointerUpListenerIsRegisteredOncePerControl) {
    for (int i = 0; i < 6; ++i)
        Drag({150, 150}, {2, 0}, 3);
    auto* trigger = button->GetComponent<EventTrigger>();
    ASSERT_NE(trigger, nullptr);
    int mine = 0;
    for (auto& e : trigger->triggers)
        mine += e.owner == orbit && e.eventID == EventTriggerType::PointerUp;
    EXPECT_EQ(mine, 1);
    EXPECT_FLOAT_EQ(Yaw(), 0.0f);
}

// The speed set here would turn the camera and fade if the late tick did its work; both it and the
// rotation must stay as they were.
TEST_F(VelkorTest, WithoutATargetNeitherInputNorDecayRuns) {
    orbit->target = nullptr;
    orbit->velocityX = 3;
    Quat before = orbit->transform().Rotation();
    Drag(view, {20, 20}, 5);
    Frames(10);
    EXPECT_FLOAT_EQ(orbit->velocityX, 3.0f);
    EXPECT_EQ(orbit->transform().Rotation(), before);
}

// A pitch of -10 is the same turn as 350, but the two clamp differently: with limits of -90 and
// 90, ClampAngle leaves -10 alone and turns 350 into 90. The start value therefore has to be
// signed.
TEST_F(VelkorTest, StartTakesAnUpwardPitchAsNegative) {
    Build([&](Scene& s) {
        GameObject* cam = s.CreateObject("Camera Pivot");
        cam->transform().SetRotation(Quat::Euler(-10, 30, 0));
        orbit = cam->AddComponent<Velkor>();
        orbit->target = s.CreateObject("Target");
    });
    Frames(2);
    EXPECT_NEAR(orbit->rotationXAxis, -10, 0.01);
    EXPECT_NEAR(orbit->rotationYAxis, 30, 0.01);
}

TEST_F(DrivingFixture, FreeLookTurnsByThePointerAxesWithoutAPress) {
    FPSCamMove* look = nullptr;
    Build([&](Scene& s) { look = s.CreateObject("Cam")->AddComponent<FPSCamMove>(); });
    In().SetAxis("Mouse X", 3);
    Frames(30); // the first frame starts it and ticks too
    // The turn is a rate of 2 times the axis value times the elapsed time, and 30 frames at 60 per
    // second are 0.5 s, which gives 3 degrees.
    EXPECT_NEAR(look->transform().EulerAngles().y, 2 * 3 * 0.5f, 0.02);
    In().SetAxis("Mouse X", 0);
    In().SetAxis("Mouse Y", 1.5f);
    Frames(30);
    EXPECT_NEAR(look->transform().EulerAngles().x, 2 * 1.5f * 0.5f, 0.02);
}

// Pointer pixels are used directly as the world position, with z at 0.
TEST_F(DrivingFixture, PointerFollowerPutsItselfAndItsMarkerAtThePointer) {
    MouseDrag* follow = nullptr;
    GameObject* marker = nullptr;
    Build([&](Scene& s) {
        marker = s.CreateObject("Marker");
        follow = s.CreateObject("Follower")->AddComponent<MouseDrag>();
        follow->img = marker;
    });
    In().PointerDown(0, 300, 200);
    Frames(2);
    EXPECT_EQ(follow->transform().Position(), (Vec3{300, 200, 0}));
    EXPECT_EQ(marker->transform().Position(), (Vec3{300, 200, 0}));
}

} // namespace
} // namespace cv::drivingtest
