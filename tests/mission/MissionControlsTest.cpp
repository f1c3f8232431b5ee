// Control modes, camera views, steering options, the gang warning and the gunfight switch, through the
// driver.
#include <gtest/gtest.h>

#include "engine/core/Registry.h"
#include "tests/mission/MissionSession.h"

using cv::testing::MissionSession;
using nlohmann::json;

namespace {
const std::string kCanvas = "/GameplayCanvas";

// Takes x and z from the first child of the current level's gang group and replaces its height
// with 0.3: a zone at (12, 1, 40) puts the van at (12, 0.3, 40). The two frames let the trigger
// respond before the caller checks anything.
void VanToGangZone(MissionSession& d) {
    json p = d("get /Gangsters.child[" + std::to_string(d.level()) + "].child[0].position");
    d("set GamePlay.Van.position " + json::array({p[0], 0.3, p[2]}).dump());
    d("frames 2");
}
} // namespace

TEST(MissionControls, PanelsFollowTheModeAndTheLevelRules) {
    struct Case {
        int level;
        bool healthWhileDriving;
    } cases[] = {{0, false}, {2, false}, {6, true}, {7, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        MissionSession d;
        d.Open(c.level);
        d.CloseDialog();
        // Compares the whole set of panels at once, so a panel left on by the previous mode fails
        // too. The main camera must agree with the car controls and the first-person group with
        // the shooting controls; health is passed separately because it depends on the level as
        // well as the mode.
        auto expect = [&](bool car, bool character, bool shooting, bool health) {
            EXPECT_EQ(d.Active(kCanvas + "/CarControls"), car);
            EXPECT_EQ(d.Active("/MainCam"), car);
            EXPECT_EQ(d.Active(kCanvas + "/CharacterControl"), character);
            EXPECT_EQ(d.Active(kCanvas + "/Shootingcontrol"), shooting);
            EXPECT_EQ(d.Active(kCanvas + "/FPControl"), shooting);
            EXPECT_EQ(d.Active(kCanvas + "/HealthBar"), health);
            EXPECT_FALSE(d.Active(kCanvas + "/S_Control")); // no gunfight has begun
        };
        expect(true, false, false, c.healthWhileDriving);
        d("call UIManager.ActivateCharacterControls");
        expect(false, true, false, false);
        d("call UIManager.ActivateCarControls");
        expect(true, false, false, c.healthWhileDriving);
        // Neither changes who drives the van.
        EXPECT_FALSE(d("get GamePlay.Van.NavAgent.enabled").get<bool>());
        EXPECT_TRUE(d("get GamePlay.Van.VehicleController.enabled").get<bool>());
        d("call UIManager.ActivateShootingControls");
        expect(false, false, true, true);
        // The shooting controls hand the van to its agent (through the gunman) and the car controls leave it
        // there.
        bool gunman = cv::Registry::Instance().ByName("playerAI") != nullptr;
        // Without a registered "playerAI" object the agent must stay off, so the expected value
        // comes from the scene rather than from the level number.
        EXPECT_EQ(d("get GamePlay.Van.NavAgent.enabled").get<bool>(), gunman);
        d("call UIManager.ActivateCarControls");
        expect(true, false, false, c.healthWhileDriving);
        EXPECT_EQ(d("get GamePlay.Van.NavAgent.enabled").get<bool>(), gunman);
        // Calling the shooting controls directly does not count as a gunfight: shift stays 0, and
        // the S_Control button stayed hidden in the checks above.
        EXPECT_EQ(d("get UIManager.shift"), 0);
    }
}

// Runs the same steps on a level where confirming the warning leaves the player driving (7) and on
// one where it starts a gunfight (6). Most expectations after Ok2 are therefore c.gunfight or its
// opposite.
TEST(MissionControls, GangZoneWarnsFromStageOneAndOk2ReleasesTheGroup) {
    struct Case {
        int level;
        bool gunfight;
    } cases[] = {{7, false}, {6, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        MissionSession d;
        d.Open(c.level);
        d.CloseDialog();
        const std::string gang = "/Gangsters.child[" + std::to_string(c.level) + "]";
        // Stage 0: the zone is not live.
        EXPECT_FALSE(d.Active(gang));
        VanToGangZone(d);
        EXPECT_FALSE(d.ScreenShown(6));
        // Finishing stage 0 is what makes the zone live. The van is still in the zone when this
        // starts, but Park moves it to the parking spot first.
        d.PlayStage(0);
        EXPECT_TRUE(d.Active(gang + ".child[0]"));
        EXPECT_FALSE(d.Active(gang + ".child[1]"));

        // PlayStage left the van at the stage's parking spot, so it has to be put into the zone
        // again to raise the warning.
        VanToGangZone(d);
        EXPECT_TRUE(d.ScreenShown(6));
        EXPECT_EQ(d.TimeScale(), 0);
        EXPECT_EQ(d("get UIManager.Obj_text2.text"), d("get UIManager.InstructionText[1]"));
        d.Tap(kCanvas + "/Screens/GangWarning/Window/Ok2");
        EXPECT_FALSE(d.ScreenShown(6));
        EXPECT_EQ(d.TimeScale(), 1);
        // Confirming swaps the group's two children: the zone goes off, so it cannot warn again,
        // and the gang itself comes on.
        EXPECT_FALSE(d.Active(gang + ".child[0]"));
        EXPECT_TRUE(d.Active(gang + ".child[1]"));
        EXPECT_EQ(d("get GamePlay.gang_flag").get<bool>(), c.gunfight);
        EXPECT_EQ(d.Active(kCanvas + "/S_Control"), c.gunfight);
        EXPECT_EQ(d("get UIManager.shift"), c.gunfight ? 1 : 0);
        EXPECT_EQ(d.Active(kCanvas + "/CarControls"), !c.gunfight);
        EXPECT_EQ(d.Active(kCanvas + "/Shootingcontrol"), c.gunfight);
        EXPECT_EQ(d("get GamePlay.Van.NavAgent.enabled").get<bool>(), c.gunfight);
        EXPECT_EQ(d("get GamePlay.Van.VehicleController.enabled").get<bool>(), !c.gunfight);
        if (cv::Registry::Instance().ByName("playerAI") && c.gunfight) {
            EXPECT_EQ(d("get GamePlay.Van.playerAI.gangObj.name"), d("get " + gang + ".child[1].name"));
        }
        // The rest concerns the agent's destination and the shift button, which only the gunfight
        // level has.
        if (!c.gunfight) continue;
        // The van drives itself toward the stage: the stage object stands where the van is to park.
        json dest = d("get GamePlay.Van.NavAgent.destination"),
             park = d("get " + d.ParkSpot(1) + ".position");
        // Only x and z are compared, to within one unit, so a height difference between the two
        // points does not matter.
        EXPECT_NEAR(dest[0].get<float>(), park[0].get<float>(), 1.0);
        EXPECT_NEAR(dest[2].get<float>(), park[2].get<float>(), 1.0);

        // The control-shift button flips back to driving, and again to shooting.
        d.Tap(kCanvas + "/S_Control");
        EXPECT_EQ(d("get UIManager.shift"), 0);
        EXPECT_TRUE(d.Active(kCanvas + "/CarControls"));
        EXPECT_TRUE(d.Active(kCanvas + "/S_Control"));
        // Switching back must undo all of the hand-over: agent off, controller on and the body no
        // longer kinematic, or the player could not drive the van.
        EXPECT_FALSE(d("get GamePlay.Van.NavAgent.enabled").get<bool>());
        EXPECT_TRUE(d("get GamePlay.Van.VehicleController.enabled").get<bool>());
        EXPECT_FALSE(d("get GamePlay.Van.Rigidbody.isKinematic").get<bool>());
        // On foot the button hides; the next stage's car controls show it again.
        d.Park(1);
        EXPECT_FALSE(d.Active(kCanvas + "/S_Control"));
        // The errand and return moves are made one by one instead of through PlayStage, because
        // the button has to be checked between parking and the return to the van.
        d.CharacterTo(d.ErrandSpot(1));
        d("frames 2");
        d.CharacterTo(d.ReturnSpot(1));
        d("frames 2");
        EXPECT_TRUE(d.Active(kCanvas + "/CarControls"));
        EXPECT_TRUE(d.Active(kCanvas + "/S_Control"));
    }
}

TEST(MissionControls, CameraButtonCyclesFollowFrontAndSideViews) {
    MissionSession d;
    d.Open(0);
    d.CloseDialog();
    const std::string cam = "/MainCam.VehicleCameraController";
    EXPECT_EQ(d("get " + cam + ".mode"), "Smooth");
    EXPECT_EQ(d("get " + cam + ".target.name"), "Cash Van");
    struct Step {
        int camNum;
        const char* mode;
        const char* anchorTag;
    } steps[] = {
        {1, "Fixed", "FrontCam"}, {2, "Fixed", "SideCam"}, {0, "Smooth", nullptr}, {1, "Fixed", "FrontCam"}};
    // Three views wrap round: from the starting 0 the taps give 1, 2, 0 and 1 again, so the fourth
    // step proves that the cycle repeats after the follow view.
    for (const Step& s : steps) {
        d.Tap(kCanvas + "/CarControls/CameraBtn");
        EXPECT_EQ(d("get UIManager.cam_num"), s.camNum);
        EXPECT_EQ(d("get " + cam + ".mode"), s.mode);
        // A null tag marks the follow view, which has no anchor to compare with.
        if (!s.anchorTag) continue;
        EXPECT_EQ(d("get " + cam + ".anchor.tag"), s.anchorTag);
        // The camera takes up its anchor's position during a frame, so one has to run before the
        // two positions are read.
        d("frames 1");
        json camPos = d("get /MainCam.position"), anchorPos = d("get " + cam + ".anchor.position");
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(camPos[i].get<float>(), anchorPos[i].get<float>(), 1e-3);
    }
    // The fixed views are stored one place lower than their number: cam_num 1 uses CamTarget[0]
    // and cam_num 2 uses CamTarget[1].
    EXPECT_EQ(d("get GamePlay.CamTarget[0].tag"), "FrontCam");
    EXPECT_EQ(d("get GamePlay.CamTarget[1].tag"), "SideCam");
}

TEST(MissionControls, SteeringOptionsShowTheirControlsAndAreSaved) {
    MissionSession d;
    // Must be set before Open, since the level applies the saved option as it starts.
    d("setpref steer int 1");
    d.Open(3);
    const std::string wheel = kCanvas + "/CarControls.child[1].child[0]";
    const std::string arrows = kCanvas + "/CarControls.child[1].child[1]";
    const std::string options = kCanvas + "/Screens/Pause/Window/SteerBtn";
    // The saved option applies at the level start.
    EXPECT_FALSE(d("get " + wheel + ".active").get<bool>());
    EXPECT_TRUE(d("get " + arrows + ".active").get<bool>());
    EXPECT_TRUE(d("get " + options + ".child[1].child[0].active").get<bool>());
    d.CloseDialog();
    d.Tap(kCanvas + "/PauseBtn");
    struct Case {
        const char* button;
        int steer;
        bool wheel, arrows;
    } cases[] = {{"Tilt", 2, false, false}, {"Wheel", 0, true, false}, {"Buttons", 1, false, true}};
    for (const Case& c : cases) {
        d.Tap(options + "/" + c.button);
        EXPECT_EQ(d("pref steer"), (json{{"int", c.steer}})) << c.button;
        EXPECT_EQ(d("get " + wheel + ".active").get<bool>(), c.wheel) << c.button;
        EXPECT_EQ(d("get " + arrows + ".active").get<bool>(), c.arrows) << c.button;
        // Child i of the options holds the mark for steer value i, so exactly one of the three may
        // be lit.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(d("get " + options + ".child[" + std::to_string(i) + "].child[0].active").get<bool>(),
                      i == c.steer)
                << c.button << " mark " << i;
    }
    // Any other value hides both.
    d("call UIManager.SteeringOptions 7");
    EXPECT_FALSE(d("get " + wheel + ".active").get<bool>());
    EXPECT_FALSE(d("get " + arrows + ".active").get<bool>());
}

TEST(MissionTraffic, StopZoneHaltsTheCarWhileTheVanIsInItAndIgnoresOtherBodies) {
    MissionSession d;
    d.Open(0);
    d.CloseDialog();
    const std::string car = "/Traffic.child[0]";
    // The zone is a child of the car and moves along with it, which is why its position is read
    // again before the van is placed.
    const std::string zone = car + ".child[0]";
    ASSERT_EQ(d("get " + car + ".tag"), "traffic");
    EXPECT_FALSE(d("get " + car + ".PathFollower.isPaused").get<bool>());

    // The character (no stopping tag) walks through the zone: the car goes on.
    d("set /Third_person.active true");
    json z = d("get " + zone + ".position");
    d("set /Third_person.position " + json::array({z[0], 0, z[2]}).dump());
    d("frames 2");
    EXPECT_FALSE(d("get " + car + ".PathFollower.isPaused").get<bool>());
    // Hidden again so that only the van can be what stops the car below.
    d("set /Third_person.active false");

    // The van in the zone, its tail overlapping the zone's far end.
    z = d("get " + zone + ".position");
    json carPos = d("get " + car + ".position");
    float dx = z[0].get<float>() - carPos[0].get<float>(), dz = z[2].get<float>() - carPos[2].get<float>();
    // Dividing by this length gives the direction from car to zone, and the van goes 3.5 units
    // further along it. With the car at z 0 and the zone at z 4, the van lands at z 7.5.
    float len = std::sqrt(dx * dx + dz * dz);
    json at = {z[0].get<float>() + dx / len * 3.5f, 0.3, z[2].get<float>() + dz / len * 3.5f};
    d("set GamePlay.Van.euler " + d("get " + car + ".euler").dump());
    d("set GamePlay.Van.position " + at.dump());
    d("frames 2");
    EXPECT_TRUE(d("get " + car + ".PathFollower.isPaused").get<bool>());
    float travelled = d("get " + car + ".PathFollower.travelled").get<float>();
    d("seconds 1");
    // Exact equality is intended: a paused follower must not advance at all, not even by a
    // rounding step.
    EXPECT_EQ(d("get " + car + ".PathFollower.travelled").get<float>(), travelled);

    d.VanToSpawn();
    d("frames 2");
    EXPECT_FALSE(d("get " + car + ".PathFollower.isPaused").get<bool>());
    d("seconds 0.5");
    EXPECT_GT(d("get " + car + ".PathFollower.travelled").get<float>(), travelled);
}

TEST(MissionControls, LevelsUpToFiveDriveVehicleZeroAndTheRestVehicleOne) {
    // The two levels on either side of the switch: 5 > 5 is false and gives vehicle 0, while 6
    // gives vehicle 1.
    for (int level : {5, 6}) {
        MissionSession d;
        d.Open(level);
        int used = level > 5 ? 1 : 0;
        EXPECT_EQ(d("get GamePlay.Vehicle_index"), used) << level;
        EXPECT_EQ(d("get GamePlay.Van.name"), d("get /Vehicles.child[" + std::to_string(used) + "].name"))
            << level;
        EXPECT_FALSE(d.Active("/Vehicles.child[" + std::to_string(1 - used) + "]")) << level;
        json van = d("get GamePlay.Van.position"), spawn = d("get /Spawnpoint.child[0].position");
        EXPECT_NEAR(van[0].get<float>(), spawn[0].get<float>(), 0.05) << level;
        EXPECT_NEAR(van[2].get<float>(), spawn[2].get<float>(), 0.05) << level;
        EXPECT_EQ(d("get /GameplayCanvas/Minimap.child[0].Minimap.target.name"), d("get GamePlay.Van.name"));
    }
}

TEST(MissionControls, GunShowsOnPressHidesASecondOfGameTimeAfterReleaseAndTurnsWithDrags) {
    MissionSession d;
    d.Open(6);
    d.CloseDialog();
    // Argument 0 is the press and 1, further down, the release.
    d("call GamePlay.Shooting 0");
    EXPECT_TRUE(d.Active("GamePlay.Gun"));
    EXPECT_TRUE(d.Active("GamePlay.Shootingeffect"));
    d("call GamePlay.Shooting 1");
    d("seconds 0.5");
    EXPECT_TRUE(d.Active("GamePlay.Gun"));
    d.Tap(kCanvas + "/PauseBtn");
    d("seconds 2");
    EXPECT_TRUE(d.Active("GamePlay.Gun")); // the hide waits while paused
    d.Tap(kCanvas + "/Screens/Pause/Window/Resume");
    // Adds to the 0.5 seconds run before the pause, making about 1.1 seconds of game time since
    // the release, just past the one-second delay. The 2 paused seconds do not count.
    d("seconds 0.6");
    EXPECT_FALSE(d.Active("GamePlay.Gun"));
    EXPECT_FALSE(d.Active("GamePlay.Shootingeffect"));

    // With the first-person group up, a horizontal drag on the open screen turns the gun about the up axis
    // only.
    d("set " + kCanvas + "/FPControl.active true");
    d("frames 1");
    // Read before the drag, because the test measures the change in angle and not a fixed heading.
    json before = d("get GamePlay.GunPoint.euler");
    d("pointer down 640 420");
    d("frames 1");
    d("pointer move 650 420"); // 10 reference pixels: "Mouse X" 1
    d("frames 1");
    d("pointer up");
    d("frames 1");
    json after = d("get GamePlay.GunPoint.euler");
    // Adding 360 before the remainder brings a negative difference into the range 0 to 360: from
    // 100 to 80 degrees is -20, which becomes 340. The expected 340 is thus a turn of 20 degrees
    // towards smaller angles.
    float turned = std::fmod(after[1].get<float>() - before[1].get<float>() + 360.0f, 360.0f);
    EXPECT_NEAR(turned, 340, 0.05);
    EXPECT_NEAR(after[0].get<float>(), before[0].get<float>(), 0.05);
}
