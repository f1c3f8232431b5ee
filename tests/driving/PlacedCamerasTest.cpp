// The drag cameras where the player meets them, through the driver: the on-foot orbit (Velkor on the pivot
// over the character, CharacterCam fixed at its boom's anchor, also in the levels whose gun mount switches
// that camera to its fixed mode as it starts), the look-around camera over the van (FPSCamMove, held by the
// LOOK control) and the touch ring of the shooting mode (MouseDrag).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/Math.h"
#include "game/scenes/GameContent.h"
#include "tests/mission/MissionSession.h"

namespace cv::drivingtest {
namespace {

using nlohmann::json;

const std::string kOrbit = "/Third_person/Orbit.Velkor";
const std::string kCharacterCam = "/CharacterCam";
const std::string kJoystick = "/GameplayCanvas/CharacterControl/Joystick";
const Vec2 kOpenView{640, 420}; // nothing of the on-foot or driving UI there

struct Session : cv::testing::MissionSession {
    Vec3 Pos(const std::string& path) {
        json p = (*this)("get " + path + ".position");
        return {p[0].get<float>(), p[1].get<float>(), p[2].get<float>()};
    }
    float Num(const std::string& path) { return (*this)("get " + path).get<float>(); }
    // A press at `from`, `steps` moves of `delta` each in its own frame, and the release.
    void Drag(Vec2 from, Vec2 delta, int steps) {
        (*this)("pointer down " + std::to_string(from.x) + " " + std::to_string(from.y));
        (*this)("frames 1");
        for (int i = 1; i <= steps; ++i) {
            Vec2 p = from + delta * float(i);
            (*this)("pointer move " + std::to_string(p.x) + " " + std::to_string(p.y));
            (*this)("frames 1");
        }
        (*this)("pointer up");
        (*this)("frames 1");
    }
    // The orbit's inertia spent, so that any later turn is a new one.
    void Settle() { (*this)("seconds 3"); }
    // Level `level` on foot at stage 0's start point.
    void OnFoot(int level) {
        Open(level);
        CloseDialog();
        Park(0);
        ASSERT_TRUE(Active("/Third_person"));
        ASSERT_TRUE(Active(kCharacterCam));
    }
    float Heading(const std::string& path) { return (*this)("get " + path + ".euler")[1].get<float>(); }
};

float GroundDistance(Vec3 a, Vec3 b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}
// b - a in degrees, in -180..180.
float Turn(float a, float b) {
    float t = std::fmod(b - a + 540.0f, 360.0f) - 180.0f;
    return t;
}

TEST(OnFootCamera, FollowsTheCharacterAndDragsOnTheOpenViewOrbitIt) {
    // Level 6 carries the gun mount, whose start switches CharacterCam to its fixed mode.
    for (int level : {0, 6}) {
        SCOPED_TRACE("level " + std::to_string(level));
        Session d;
        d.OnFoot(level);
        EXPECT_EQ(d("get " + kCharacterCam + ".VehicleCameraController.mode"), "Fixed");
        EXPECT_EQ(d("get " + kCharacterCam + ".VehicleCameraController.anchor.name"), "CameraAnchor");
        if (level == 6) {
            EXPECT_EQ(d("get FPController.gameObject.name"), "FP Player");
        }

        // Behind and above the character, not left where it was when the mode changed.
        Vec3 who = d.Pos("/Third_person"), cam = d.Pos(kCharacterCam);
        EXPECT_GT(cam.y, who.y + 1.6f);
        EXPECT_GT(GroundDistance(cam, who), 0.3f);
        EXPECT_LT(GroundDistance(cam, who), 4.6f);
        Vec3 step{2, 0, 0};
        d("set /Third_person.position " + json::array({who.x + step.x, who.y, who.z}).dump());
        d("frames 2");
        Vec3 moved = d.Pos(kCharacterCam);
        EXPECT_NEAR(moved.x - cam.x, step.x, 0.6f) << "the camera goes with the character";

        // A sideways drag on the 3D view swings the camera round the character, with inertia.
        float yaw = d.Num(kOrbit + ".rotationYAxis");
        float camHeading = d.Heading(kCharacterCam);
        d.Drag(kOpenView, {40, 0}, 4);
        float afterDrag = d.Num(kOrbit + ".rotationYAxis");
        EXPECT_GT(afterDrag, yaw + 1);
        d("frames 10");
        EXPECT_GT(d.Num(kOrbit + ".rotationYAxis"), afterDrag) << "it keeps turning a little";
        EXPECT_NE(d.Heading(kCharacterCam), camHeading);
        // Dragged far down, the pitch stops at its limit.
        for (int i = 0; i < 6; ++i)
            d.Drag({640, 600}, {0, -60}, 6);
        d.Settle();
        EXPECT_FLOAT_EQ(d.Num(kOrbit + ".rotationXAxis"), d.Num(kOrbit + ".yMaxLimit"));
    }
}

TEST(OnFootCamera, ADragOnTheJoystickWalksWithoutTurningTheView) {
    Session d;
    d.OnFoot(0);
    d.Settle();
    Vec3 at = d.Pos("/Third_person");
    float yaw = d.Num(kOrbit + ".rotationYAxis");
    Vec3 stick = d.Pos(kJoystick);
    // Pressed on the stick and pushed right, then on past its edge into the 3D view.
    d.Drag({stick.x + 140, stick.y + 140}, {30, 0}, 12);
    EXPECT_FLOAT_EQ(d.Num(kOrbit + ".rotationYAxis"), yaw);
    EXPECT_GT(GroundDistance(d.Pos("/Third_person"), at), 0.5f) << "the stick moved the character";
    EXPECT_TRUE(d("get " + kOrbit + ".isPointerUp").get<bool>());

    // The stick hidden while the finger is on it never reports the release: once the finger is up, a drag
    // in the view turns the camera again.
    d("pointer down " + std::to_string(stick.x + 140) + " " + std::to_string(stick.y + 140));
    d("frames 2");
    EXPECT_FALSE(d("get " + kOrbit + ".isPointerUp").get<bool>());
    d("set /GameplayCanvas/CharacterControl.active false");
    d("pointer up");
    d("frames 1");
    d("set /GameplayCanvas/CharacterControl.active true");
    d.Drag(kOpenView, {40, 0}, 4);
    EXPECT_GT(d.Num(kOrbit + ".rotationYAxis"), yaw + 1);
}

TEST(OnFootCamera, ComesInFrontOfAWallBehindTheCharacter) {
    Session d;
    d.OnFoot(0);
    d.Settle();
    // On the road at the spawn point, looking along it: the boom at its full length.
    d("set /Third_person.position " + d("get /Spawnpoint.child[0].position").dump());
    d("set " + kOrbit + ".rotationYAxis 0");
    d("frames 2");
    float free = (d.Pos(kCharacterCam) - d.Pos("/Third_person/Orbit")).Length();
    EXPECT_NEAR(free, 4.5f, 0.05f) << "in the open the boom is at full length";
    // With the character a metre and a half from a building's south face and the camera swung round to
    // that side, the boom stops short of the face.
    const auto& building = cv::GameContent::Get().world.buildings.front().box;
    float face = building.centre[2] - building.size[2] * 0.5f;
    d("set /Third_person.position " + json::array({building.centre[0], 0.15f, face - 1.5f}).dump());
    d("set " + kOrbit + ".rotationYAxis 180");
    d("set " + kOrbit + ".rotationXAxis 10");
    d("frames 2");
    Vec3 cam = d.Pos(kCharacterCam);
    EXPECT_LT(cam.z, face) << "the camera is not inside the building";
    EXPECT_GT(cam.z, face - 1.5f) << "but between the character and the wall";
    EXPECT_LT((cam - d.Pos("/Third_person/Orbit")).Length(), free - 1);
}

TEST(LookAround, HoldingLookShowsTheFreeLookCameraThatTheFingerTurns) {
    Session d;
    d.Open(0);
    d.CloseDialog();
    const std::string look = "/GameplayCanvas/CarControls/Look";
    const std::string view = "LookButton.view";
    // The control's pivot is its bottom-right corner; press well inside it.
    Vec3 corner = d.Pos(look);
    Vec2 press{corner.x - 60, corner.y + 45};
    EXPECT_FALSE(d.Active(view));

    d("pointer down " + std::to_string(press.x) + " " + std::to_string(press.y));
    d("frames 1");
    ASSERT_TRUE(d.Active(view));
    EXPECT_EQ(d("get " + view + ".parent.name"), d("get GamePlay.Van.name")) << "the level's van";
    EXPECT_TRUE(d.Active("/MainCam")) << "the driving view stays under it";
    float heading = d.Heading(view);
    for (int i = 1; i <= 5; ++i) {
        d("pointer move " + std::to_string(press.x + 40 * i) + " " + std::to_string(press.y));
        d("frames 1");
    }
    EXPECT_GT(Turn(heading, d.Heading(view)), 5) << "a drag right looks right";
    float pitch = d("get " + view + ".euler")[0].get<float>();
    d("pointer move " + std::to_string(press.x + 200) + " " + std::to_string(press.y + 150));
    d("frames 1");
    EXPECT_LT(Turn(pitch, d("get " + view + ".euler")[0].get<float>()), -1) << "a drag up looks up";
    d("pointer up");
    d("frames 1");
    EXPECT_FALSE(d.Active(view));

    // Each hold starts looking the van's way again.
    d("pointer down " + std::to_string(press.x) + " " + std::to_string(press.y));
    d("frames 1");
    EXPECT_NEAR(Turn(d.Heading("GamePlay.Van"), d.Heading(view)), 0, 0.01);
    // The car controls going away while it is held (the van parks) bring the driving view back.
    d("call UIManager.ActivateCharacterControls");
    d("frames 1");
    EXPECT_FALSE(d.Active(view));
    d("pointer up");
}

TEST(TouchRing, FollowsThePointerInTheShootingMode) {
    Session d;
    d.Open(6);
    d.CloseDialog();
    d("call UIManager.ActivateShootingControls");
    const std::string ring = "/GameplayCanvas/FPControl/PointerRing";
    const std::string marker = "/GameplayCanvas/FPControl/PointerMarker";
    ASSERT_TRUE(d.Active(ring));
    struct {
        const char* cmd;
        float x, y;
    } steps[] = {{"pointer down", 300, 200}, {"pointer move", 520, 260}, {"pointer move", 900, 610}};
    for (const auto& s : steps) {
        d(std::string(s.cmd) + " " + std::to_string(s.x) + " " + std::to_string(s.y));
        d("frames 1");
        EXPECT_EQ(d("get " + ring + ".position"), json::array({s.x, s.y, 0})) << s.cmd;
        EXPECT_EQ(d("get " + marker + ".position"), json::array({s.x, s.y, 0})) << s.cmd;
    }
    d("pointer up");
}

} // namespace
} // namespace cv::drivingtest
