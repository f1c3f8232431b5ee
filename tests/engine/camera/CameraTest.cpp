/*
 * Checks the camera's geometry and the choice of the main camera. Rays made from viewport or
 * screen points are compared with the camera's axes, projected back to the screen and run through
 * the view and projection matrices, so these routes must agree with one another. Other tests
 * switch cameras on and off to see which one is chosen, and change the screen size to see the
 * aspect follow. The expected numbers rest on a reference screen of 1280 by 720.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/camera/Camera.h"
#include "engine/core/Engine.h"
#include "engine/input/Screen.h"

namespace cv {
namespace {

struct CameraFixture : ::testing::Test {
    Engine engine{Options()};
    Camera* cam = nullptr;
    static EngineOptions Options() {
        EngineOptions o;
        o.inMemoryStore = true;
        return o;
    }
    void SetUp() override {
        engine.BuildScene(3, [&](Scene& s) { cam = s.CreateObject("Main Camera")->AddComponent<Camera>(); });
    }
    // Distance of a point from a ray's line, and how far along it lies.
    static float Off(const Ray& r, Vec3 p) {
        Vec3 d = p - r.origin;
        // Taking away the part of d that runs along the ray leaves the perpendicular offset, which
        // needs a direction of length 1. With direction (0, 0, 1) and d = (3, 4, 9) the rest is
        // (3, 4, 0), a distance of 5.
        return (d - r.direction * Dot(d, r.direction)).Length();
    }
    // P * V * p, divided by w.
    Vec3 Ndc(Vec3 p, float* w = nullptr) const {
        Matrix4 v = cam->ViewMatrix(), pr = cam->ProjectionMatrix();
        auto mul = [](const Matrix4& m, const float in[4], float out[4]) {
            // The matrices are stored column by column, so row r of column c is at c * 4 + r. The
            // view matrix has to be applied before the projection.
            for (int r = 0; r < 4; ++r) {
                out[r] = 0;
                for (int c = 0; c < 4; ++c)
                    out[r] += m[c * 4 + r] * in[c];
            }
        };
        float a[4] = {p.x, p.y, p.z, 1}, b[4], c[4];
        mul(v, a, b);
        mul(pr, b, c);
        if (w) *w = c[3];
        return {c[0] / c[3], c[1] / c[3], c[2] / c[3]};
    }
};

TEST_F(CameraFixture, ARayThroughTheViewCentreHitsThePointInFront) {
    struct Case {
        Vec3 position;
        Vec3 euler;
    };
    for (Case c : {Case{{0, 0, 0}, {0, 0, 0}}, Case{{1, 2, 3}, {0, 90, 0}}, Case{{-4, 10, 7}, {30, -45, 0}},
                   Case{{0, 5, 0}, {89, 10, 20}}}) {
        cam->transform().SetPositionAndRotation(c.position, Quat::Euler(c.euler));
        Vec3 ahead = c.position + cam->transform().Forward() * 25;
        Ray r = cam->ViewportPointToRay(0.5f, 0.5f);
        EXPECT_NEAR(Off(r, ahead), 0, 1e-4);
        EXPECT_NEAR(Dot(r.direction, cam->transform().Forward()), 1, 1e-5);
        // The distance equals nearClipPlane only because this ray runs along the camera's axis; a
        // slanted ray meets the near plane farther away.
        EXPECT_NEAR(Distance(r.origin, c.position), cam->nearClipPlane, 1e-5) << "starts on the near plane";
        EXPECT_NEAR(Off(cam->ScreenPointToRay(640, 360), ahead), 0, 1e-4)
            << "the screen centre in reference pixels";
    }
}

TEST_F(CameraFixture, ViewportEdgesSpanTheFieldOfView) {
    cam->fieldOfView = 60;
    float halfV = 30 * kDeg2Rad;
    // The field of view is vertical, and the width scales the tangent, not the angle: tan 30 is
    // about 0.577, times 16/9 about 1.026, which gives roughly 45.7 degrees to each side.
    float halfH = std::atan(std::tan(halfV) * 1280.0f / 720.0f);
    // Rounding can push the dot product of two unit vectors just above 1, where acos would return
    // NaN, hence the clamp.
    auto angle = [&](Vec3 d) { return std::acos(Clamp(Dot(d, Vec3::Forward()), -1, 1)); };
    EXPECT_NEAR(angle(cam->ViewportPointToRay(0.5f, 1).direction), halfV, 1e-5);
    EXPECT_NEAR(angle(cam->ViewportPointToRay(1, 0.5f).direction), halfH, 1e-5);
    EXPECT_GT(cam->ViewportPointToRay(1, 0.5f).direction.x, 0) << "the right edge looks right";
    EXPECT_GT(cam->ViewportPointToRay(0.5f, 1).direction.y, 0) << "the top edge looks up";
}

TEST_F(CameraFixture, WorldToScreenPointUndoesScreenPointToRay) {
    cam->transform().SetPositionAndRotation({3, 4, -5}, Quat::Euler(15, 200, 0));
    for (Vec2 px : {Vec2{0, 0}, Vec2{1280, 720}, Vec2{100, 600}, Vec2{640, 360}}) {
        Ray r = cam->ScreenPointToRay(px.x, px.y);
        // The depth of 12 is arbitrary: any point in front on the same ray has to land on the same
        // pixel.
        Vec3 back = cam->WorldToScreenPoint(r.GetPoint(12));
        EXPECT_NEAR(back.x, px.x, 1e-2);
        EXPECT_NEAR(back.y, px.y, 1e-2);
        EXPECT_GT(back.z, 0) << "in front of the camera";
    }
    EXPECT_LT(cam->WorldToScreenPoint(cam->transform().Position() - cam->transform().Forward()).z, 0);
}

TEST_F(CameraFixture, MatricesProjectLikeTheViewport) {
    cam->transform().SetPositionAndRotation({2, 1, 0}, Quat::Euler(10, 30, 0));
    cam->nearClipPlane = 0.5f;
    cam->farClipPlane = 200;
    for (Vec2 vp : {Vec2{0.5f, 0.5f}, Vec2{0.1f, 0.9f}, Vec2{0.8f, 0.3f}}) {
        Vec3 p = cam->ViewportPointToRay(vp.x, vp.y).GetPoint(40);
        float w = 0;
        Vec3 ndc = Ndc(p, &w);
        EXPECT_GT(w, 0);
        // The viewport runs from 0 to 1 and the projected range from -1 to 1, so 0.1 becomes -0.8
        // and 0.9 becomes 0.8.
        EXPECT_NEAR(ndc.x, vp.x * 2 - 1, 1e-4);
        EXPECT_NEAR(ndc.y, vp.y * 2 - 1, 1e-4);
        EXPECT_GT(ndc.z, -1);
        EXPECT_LT(ndc.z, 1);
    }
    Vec3 pos = cam->transform().Position(), fwd = cam->transform().Forward();
    EXPECT_NEAR(Ndc(pos + fwd * 0.5f).z, -1, 1e-4) << "the near plane maps to -1";
    EXPECT_NEAR(Ndc(pos + fwd * 200.0f).z, 1, 1e-3) << "the far plane maps to 1";
    float w = 0;
    Ndc(pos - fwd * 5.0f, &w);
    EXPECT_LT(w, 0) << "behind the camera";
}

TEST_F(CameraFixture, TheActiveCameraIsTheFlaggedOrDeepestEnabledOne) {
    Scene& s = *engine.ActiveScene();
    Camera* high = s.CreateObject("High")->AddComponent<Camera>();
    high->depth = 5;
    Camera* off = s.CreateObject("Off")->AddComponent<Camera>();
    // Depths 9 and 8 both exceed the 5 of the usable camera, so either of these would win if
    // inactive objects or disabled components were counted.
    off->depth = 9;
    off->gameObject()->SetActive(false);
    Camera* disabled = s.CreateObject("Disabled")->AddComponent<Camera>();
    disabled->depth = 8;
    disabled->SetEnabled(false);
    EXPECT_EQ(Camera::Main(), high);
    EXPECT_EQ(Camera::AllEnabled(), (std::vector<Camera*>{cam, high}));
    cam->isMain = true;
    EXPECT_EQ(Camera::Main(), cam) << "the main flag wins over depth";
    // The flag counts only while the camera is active; without it the choice falls back to depth.
    cam->gameObject()->SetActive(false);
    EXPECT_EQ(Camera::Main(), high);
    high->gameObject()->SetActive(false);
    // Two cameras are left with an inactive object and one with a disabled component, plus the
    // flagged one already switched off, so there is none to return.
    EXPECT_EQ(Camera::Main(), nullptr);
}

TEST_F(CameraFixture, AspectFollowsTheScreen) {
    EXPECT_FLOAT_EQ(cam->Aspect(), 1280.0f / 720.0f);
    Screen::SetPixelSize(1000, 1000);
    EXPECT_FLOAT_EQ(cam->Aspect(), 1.0f);
    // An override above zero takes the place of the screen's ratio, which is still 1 here.
    cam->aspectOverride = 2;
    EXPECT_FLOAT_EQ(cam->Aspect(), 2.0f);
}

} // namespace
} // namespace cv
