// The car controls of the gameplay scene, pressed as a finger would through the driver: the pedals, the
// gear, the hand brake lock, the left/right buttons and the steering wheel reach the van's vehicle
// controller.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/mission/MissionSession.h"

namespace cv::drivingtest {
namespace {

using nlohmann::json;

const std::string kCar = "/GameplayCanvas/CarControls";
const std::string kVanController = "GamePlay.Van.VehicleController";

struct CarControls : cv::testing::MissionSession {
    float Num(const std::string& path) { return (*this)("get " + path).get<float>(); }
    // A tap's press takes effect in the first frame and its release in the second: what the control holds
    // while pressed, then after it is let go.
    std::pair<float, float> HoldAndRelease(const std::string& control, const std::string& read) {
        (*this)("tap " + control);
        (*this)("frames 1");
        float held = Num(read);
        (*this)("frames 1");
        return {held, Num(read)};
    }
};

TEST(CarControlsLevel, PedalsGearAndHandBrakeReachTheVan) {
    CarControls d;
    d.Open(0);
    d.CloseDialog();
    EXPECT_EQ(d.HoldAndRelease(kCar + "/Pedals/Gas", kVanController + ".throttle"),
              std::make_pair(1.0f, 0.0f));

    d.Tap(kCar + "/Gear");
    EXPECT_TRUE(d.Active(kCar + "/Gear/R"));
    EXPECT_FALSE(d.Active(kCar + "/Gear/D"));
    EXPECT_EQ(d.HoldAndRelease(kCar + "/Pedals/Gas", kVanController + ".throttle"),
              std::make_pair(-1.0f, 0.0f));
    d.Tap(kCar + "/Gear");
    EXPECT_TRUE(d.Active(kCar + "/Gear/D"));

    // The brake pedal holds the hand brake input with the brake light on.
    d("tap " + kCar + "/Pedals/Brake");
    d("frames 1");
    EXPECT_FLOAT_EQ(d.Num(kVanController + ".handbrake"), 1);
    EXPECT_TRUE(d.Active("GamePlay.Van.BrakeLights.BrakeLight"));
    d("frames 1");
    EXPECT_FLOAT_EQ(d.Num(kVanController + ".handbrake"), 0);
    EXPECT_FALSE(d.Active("GamePlay.Van.BrakeLights.BrakeLight"));

    d.Tap(kCar + "/HandBrake/Lock");
    EXPECT_FLOAT_EQ(d.Num(kVanController + ".brake"), 1);
    EXPECT_FLOAT_EQ(d.Num(kVanController + ".handbrake"), 1);
    EXPECT_TRUE(d.Active(kCar + "/HandBrake/Release"));
    EXPECT_FALSE(d.Active(kCar + "/HandBrake/Lock"));
    // Locked: the brake pedal does nothing; the gas pedal clears the inputs but keeps the lock shown.
    EXPECT_EQ(d.HoldAndRelease(kCar + "/Pedals/Brake", kVanController + ".handbrake"),
              std::make_pair(1.0f, 1.0f));
    EXPECT_EQ(d.HoldAndRelease(kCar + "/Pedals/Gas", kVanController + ".handbrake"),
              std::make_pair(0.0f, 0.0f));
    EXPECT_TRUE(d.Active(kCar + "/HandBrake/Release"));
    d.Tap(kCar + "/HandBrake/Release");
    EXPECT_FLOAT_EQ(d.Num(kVanController + ".brake"), 0);
    EXPECT_TRUE(d.Active(kCar + "/HandBrake/Lock"));
}

TEST(CarControlsLevel, TheSteeringOptionDecidesWhatSteers) {
    CarControls d;
    d.Open(0);
    d.CloseDialog();
    // The wheel (option 0): a drag a quarter turn clockwise from its right edge steers right, and the
    // released wheel springs back.
    json c = d("get " + kCar + "/Steering/SteeringWheel.position");
    float cx = c[0].get<float>(), cy = c[1].get<float>();
    d("pointer down " + std::to_string(cx + 100) + " " + std::to_string(cy));
    d("frames 1");
    for (int deg = 10; deg <= 90; deg += 10) {
        float a = -deg * 3.14159265f / 180;
        d("pointer move " + std::to_string(cx + 100 * std::cos(a)) + " " +
          std::to_string(cy + 100 * std::sin(a)));
        d("frames 1");
    }
    float steer = d.Num(kVanController + ".steer");
    EXPECT_NEAR(steer, d.Num(kCar + "/Steering/SteeringWheel.SteeringWheel.value"), 1e-6);
    EXPECT_GT(steer, 0.3f);
    d("pointer up");
    d("seconds 1");
    EXPECT_FLOAT_EQ(d.Num(kVanController + ".steer"), 0);

    // The buttons (option 1), chosen with the steering option buttons of the level.
    d("call UIManager.SteeringOptions 1");
    d("frames 1");
    ASSERT_TRUE(d.Active(kCar + "/Steering/SteerButtons"));
    EXPECT_EQ(d.HoldAndRelease(kCar + "/Steering/SteerButtons/Left", kVanController + ".steer"),
              std::make_pair(-1.0f, 0.0f));
    EXPECT_EQ(d.HoldAndRelease(kCar + "/Steering/SteerButtons/Right", kVanController + ".steer"),
              std::make_pair(1.0f, 0.0f));

    // Tilt (option 2): the accelerometer's x.
    d("call UIManager.SteeringOptions 2");
    d("tilt 0.42 0 -0.9");
    d("frames 2");
    EXPECT_NEAR(d.Num(kVanController + ".steer"), 0.42f, 1e-6);
}

} // namespace
} // namespace cv::drivingtest
