// Tilt steering in the level, through the driver: the van's steer input is the accelerometer's x as it
// comes, however far the phone is tilted, while its front wheels stop at full lock.
#include <gtest/gtest.h>

#include "tests/mission/MissionSession.h"

namespace cv::vehicletest {
namespace {

const std::string kVc = "GamePlay.Van.VehicleController";

TEST(TiltSteeringLevel, TheRawTiltIsTheSteerInputAndTheWheelsStopAtFullLock) {
    cv::testing::MissionSession d;
    d.Open(0);
    d.CloseDialog();
    d("call UIManager.SteeringOptions 2");
    auto tilt = [&](float x) {
        d("tilt " + std::to_string(x) + " 0 -0.2");
        d("seconds 1");
        return std::make_pair(d("get " + kVc + ".steer").get<float>(),
                              d("get " + kVc + ".wheelAngle").get<float>());
    };
    auto [fullSteer, fullLock] = tilt(1.0f);
    EXPECT_FLOAT_EQ(fullSteer, 1.0f);
    EXPECT_GT(fullLock, 20.0f);
    struct Case {
        float x, wheels;
    } cases[] = {{1.7f, fullLock}, {-1.7f, -fullLock}, {0.5f, fullLock * 0.5f}, {-3.0f, -fullLock}};
    for (const Case& c : cases) {
        auto [steer, wheels] = tilt(c.x);
        EXPECT_FLOAT_EQ(steer, c.x);
        EXPECT_NEAR(wheels, c.wheels, 0.05f) << c.x;
    }
}

} // namespace
} // namespace cv::vehicletest
