// The vehicle camera: fixed at an anchor, or following behind its target smoothly.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "kits/vehicle/VehicleCameraController.h"

using namespace cv;

namespace {

struct VehicleCamera : ::testing::Test {
    Engine engine{[] {
        EngineOptions o;
        o.inMemoryStore = true;
        return o;
    }()};
    GameObject *cam = nullptr, *van = nullptr, *anchor = nullptr, *walker = nullptr;
    VehicleCameraController* cc = nullptr;

    void SetUp() override {
        engine.BuildScene(3, [&](Scene& s) {
            van = s.CreateObject("Van");
            van->transform().SetPosition({10, 0, 20});
            anchor = s.CreateObject("FrontCam", van);
            anchor->transform().SetLocalPosition({0, 1.5f, 3});
            anchor->transform().SetLocalRotation(Quat::Euler(10, 180, 0));
            walker = s.CreateObject("Character");
            walker->transform().SetPosition({-5, 0, 0});
            cam = s.CreateObject("MainCam");
            cc = cam->AddComponent<VehicleCameraController>();
            cc->SetTarget(van);
        });
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            engine.Frame(1.0 / 60);
    }
    Vec3 CamPos() const { return cam->transform().Position(); }
    // Where the camera looks, flattened: which way it faces.
    float CamHeading() const {
        Vec3 f = cam->transform().Forward();
        return std::atan2(f.x, f.z) * kRad2Deg;
    }
};

TEST_F(VehicleCamera, SmoothModeSitsSevenBehindAndThreeAboveLookingAtTheTarget) {
    Frames(1);
    EXPECT_NEAR(Distance(CamPos(), {10, 3, 13}), 0, 1e-3f);
    Vec3 toVan = (Vec3{10, 1, 20} - CamPos()).Normalized();
    EXPECT_NEAR(Dot(cam->transform().Forward(), toVan), 1, 1e-4f);
    van->transform().SetPosition({10, 0, 30});
    Frames(1);
    EXPECT_NEAR(CamPos().z, 23, 1e-3f) << "keeps its distance behind";
}

TEST_F(VehicleCamera, SmoothModeSwingsAfterATurnWithALag) {
    Frames(1);
    van->transform().SetRotation(Quat::Euler(0, 90, 0));
    Frames(6);
    float lagging = CamHeading();
    EXPECT_GT(lagging, 5);
    EXPECT_LT(lagging, 60);
    Frames(300);
    EXPECT_NEAR(CamHeading(), 90, 1);
    EXPECT_NEAR(Distance(CamPos(), {3, 3, 20}), 0, 0.05f);
}

TEST_F(VehicleCamera, FixedModeCopiesTheAnchorEveryLateTick) {
    cc->SetAnchor(anchor);
    cc->FixedCam();
    Frames(1);
    EXPECT_EQ(cc->ModeName(), "Fixed");
    EXPECT_NEAR(Distance(CamPos(), anchor->transform().Position()), 0, 1e-5f);
    EXPECT_LT(Angle(cam->transform().Rotation(), anchor->transform().Rotation()), 0.01f);
    van->transform().SetPosition({0, 0, 0});
    van->transform().SetRotation(Quat::Euler(0, 45, 0));
    Frames(1);
    EXPECT_NEAR(Distance(CamPos(), anchor->transform().Position()), 0, 1e-5f);
    EXPECT_LT(Angle(cam->transform().Rotation(), anchor->transform().Rotation()), 0.01f);
}

TEST_F(VehicleCamera, SmoothCamSetsDistanceAndHeightAndLeavesTheFixedView) {
    cc->distance = 4;
    cc->height = 1;
    cc->SetAnchor(anchor);
    cc->FixedCam();
    Frames(2);
    cc->SmoothCam();
    EXPECT_EQ(cc->distance, 7.0f);
    EXPECT_EQ(cc->height, 3.0f);
    Frames(1);
    EXPECT_NEAR(Distance(CamPos(), {10, 3, 13}), 0, 1e-3f);
}

TEST_F(VehicleCamera, FollowsAWalkingCharacterAsWell) {
    Frames(1);
    cc->SetTarget(walker);
    Frames(1);
    EXPECT_NEAR(Distance(CamPos(), {-5, 3, -7}), 0, 1e-3f) << "a new target: straight behind it";
    walker->transform().SetPosition({-5, 0, 2});
    Frames(1);
    EXPECT_NEAR(CamPos().z, -5, 1e-3f);
}

TEST_F(VehicleCamera, WithoutAnAnchorOrTargetItStaysPut) {
    cam->transform().SetPosition({1, 2, 3});
    cc->SetTarget(nullptr);
    Frames(2);
    EXPECT_EQ(CamPos(), (Vec3{1, 2, 3}));
    cc->FixedCam();
    Frames(2);
    EXPECT_EQ(CamPos(), (Vec3{1, 2, 3}));
}

TEST_F(VehicleCamera, TheRegistryNamesItsOperations) {
    Value out;
    std::string err;
    ASSERT_TRUE(Registry::Call(*cc, "FixedCam", {}, &out, &err)) << err;
    ASSERT_TRUE(Registry::Get(*cc, "mode", out));
    EXPECT_EQ(std::get<std::string>(out.v), "Fixed");
    ASSERT_TRUE(Registry::Call(*cc, "SmoothCam", {}, &out, &err)) << err;
    ASSERT_TRUE(Registry::Set(*cc, "anchor", Value(anchor), &err)) << err;
    EXPECT_EQ(cc->Anchor(), anchor);
}

} // namespace
