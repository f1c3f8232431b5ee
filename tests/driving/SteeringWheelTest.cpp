/*
 * Turns a steering wheel with a simulated pointer and checks its angle and its normalised value.
 * The pointer is pressed to the right of the centre and then led round it in steps of 10 degrees
 * with a frame after each, so the wheel can add up turns of more than a full circle. Clockwise
 * movement gives positive values, and release or hiding brings the wheel back to zero.
 */
#include <gtest/gtest.h>

#include "kits/steeringwheel/SteeringWheel.h"
#include "tests/driving/DrivingTestKit.h"

namespace cv::drivingtest {
namespace {

struct SteeringWheelTest : DrivingFixture {
    SteeringWheel* wheel = nullptr;
    // The middle of the box made in SetUp: 40 + 280 / 2 = 180 on both axes.
    const Vec2 centre{180, 180};

    void SetUp() override {
        Build([&](Scene&) { wheel = Box("Wheel", {40, 40}, {280, 280})->AddComponent<SteeringWheel>(); });
        Frames();
    }
    // Moves the held pointer around the centre to an angle (degrees, counter-clockwise from the right).
    void MoveTo(float deg) {
        Vec2 p = centre + Vec2{std::cos(deg * kDeg2Rad), std::sin(deg * kDeg2Rad)} * 100;
        In().PointerMove(0, p.x, p.y);
        Frames();
    }
};

TEST_F(SteeringWheelTest, DraggingClockwiseSteersRightUpToTheMaximumAngle) {
    In().PointerDown(0, centre.x + 100, centre.y);
    Frames();
    EXPECT_TRUE(wheel->IsHeld());
    for (float deg = -10; deg >= -90; deg -= 10)
        MoveTo(deg);
    EXPECT_NEAR(wheel->Angle(), 90, 0.01);
    EXPECT_NEAR(wheel->GetClampedValue(), 90 / wheel->maximumSteeringAngle, 1e-4);
    // Round and round: the wheel stops at its maximum.
    for (float deg = -100; deg >= -720; deg -= 10)
        MoveTo(deg);
    // Turning beyond the stop is not stored. The way back from -720 to -210 is 510 degrees; had
    // the full 720 been kept, 210 would remain and the value would still be positive, but it is
    // expected below zero.
    EXPECT_FLOAT_EQ(wheel->Angle(), wheel->maximumSteeringAngle);
    EXPECT_FLOAT_EQ(wheel->GetClampedValue(), 1.0f);
    // Back the other way, past the centre to the left.
    for (float deg = -710; deg <= -360 + 150; deg += 10)
        MoveTo(deg);
    EXPECT_LT(wheel->GetClampedValue(), 0.0f);
    EXPECT_GE(wheel->GetClampedValue(), -1.0f);
}

TEST_F(SteeringWheelTest, ReleasedWheelSpringsBackToTheCentre) {
    In().PointerDown(0, centre.x + 100, centre.y);
    Frames();
    for (float deg = 10; deg <= 120; deg += 10)
        MoveTo(deg);
    EXPECT_NEAR(wheel->GetClampedValue(), -120 / wheel->maximumSteeringAngle, 1e-4);
    In().PointerUp(0);
    Frames(2);
    EXPECT_FALSE(wheel->IsHeld());
    // Two frames after the release the wheel must still be on its way, so a jump straight to the
    // centre would fail here.
    float part = wheel->GetClampedValue();
    EXPECT_LT(part, 0.0f);
    EXPECT_GT(part, -0.6f);
    Frames(60);
    EXPECT_FLOAT_EQ(wheel->GetClampedValue(), 0.0f);
}

TEST_F(SteeringWheelTest, HidingAHeldWheelCentresIt) {
    In().PointerDown(0, centre.x + 100, centre.y);
    Frames();
    for (float deg = -10; deg >= -60; deg -= 10)
        MoveTo(deg);
    ASSERT_GT(wheel->GetClampedValue(), 0.2f);
    wheel->gameObject()->SetActive(false);
    // Read without running a frame: hiding must reset the wheel at once, not through the gradual
    // return.
    EXPECT_FLOAT_EQ(wheel->GetClampedValue(), 0.0f);
    EXPECT_FALSE(wheel->IsHeld());
}

} // namespace
} // namespace cv::drivingtest
