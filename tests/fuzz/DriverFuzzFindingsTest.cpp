// Command lines the driver fuzzer found that ended a `cashvan drive` session instead of getting an answer.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Registry.h"
#include "engine/core/Scene.h"
#include "tests/support/DriveSession.h"

namespace {

class FindingProbe : public cv::Behaviour {
  public:
    int count = 0;
    float speed = 1.5f;
};

} // namespace

CV_REGISTER_CLASS(FindingProbe) {
    r.Field("count", &FindingProbe::count).Field("speed", &FindingProbe::speed);
}

namespace {

constexpr int kFindingScene = 89;

const bool kFindingSceneRegistered = [] {
    cv::Engine::RegisterSceneBuilder(kFindingScene, "fuzz-findings", [](cv::Scene& s) {
        s.CreateObject("Probe")->AddComponent<FindingProbe>();
    });
    return true;
}();

std::string Nested(int depth) {
    return std::string(depth, '[') + std::string(depth, ']');
}

// A JSON argument is turned into a value recursively, one call per level: a deep enough array overflowed
// the stack. Such a line must get an error answer, and the session goes on.
TEST(DriverFuzzFindings, DeeplyNestedArgumentIsAnError) {
    cv::testing::DriveSession d;
    for (const std::string& line :
         {"set Time.timeScale " + Nested(100000), "call Scene.index " + Nested(100000)}) {
        SCOPED_TRACE(line.substr(0, 24));
        EXPECT_FALSE(d.Error(line).empty());
    }
    EXPECT_EQ(d("get Scene.index"), -1);
}

// A wait converted to a frame count beyond what a long holds (undefined behaviour) came out as no frames
// at all, answered as a success. Such a wait must be refused, with the clock untouched.
TEST(DriverFuzzFindings, WaitBeyondAnyFrameCountIsRefused) {
    cv::testing::DriveSession d;
    for (const char* line : {"seconds 1e300", "until Scene.index == 5 1e300"}) {
        SCOPED_TRACE(line);
        EXPECT_FALSE(d.Error(line).empty());
    }
    EXPECT_EQ(d("frames 0")["frame"], 0);
}

// Numbers a field cannot hold were stored anyway: an int field kept the low 32 bits (3000000000 read back
// as -1294967296, 2^64 - 1 as -1; 1e300 went through an undefined conversion to a 64-bit integer first),
// a float field became infinite and could then not be read at all.
TEST(DriverFuzzFindings, NumberAFieldCannotHoldIsRefused) {
    cv::testing::DriveSession d;
    d("load " + std::to_string(kFindingScene));
    for (const char* line :
         {"set FindingProbe.count 3000000000", "set FindingProbe.count 18446744073709551615",
          "set FindingProbe.count 9223372036854775807", "set FindingProbe.count 1e300",
          "set FindingProbe.speed 1e300"}) {
        SCOPED_TRACE(line);
        EXPECT_FALSE(d.Error(line).empty());
    }
    EXPECT_EQ(d("get FindingProbe.count"), 0);
    EXPECT_EQ(d("get FindingProbe.speed"), 1.5);
}

} // namespace
