/*
 * Checks the scripts behind the shooting: aim rays that turn a collider's tag into flags, presses
 * that turn those flags into damage, the van driving itself, a target's health label and the
 * turning gun mount. Tests build a scene and wire the components in a callback that runs before
 * the first frame. They then turn a camera or set an axis, run frames so the scripts catch up, and
 * call script methods by their registered names. Results are read from public fields and from the
 * log; reading the log also empties it, so the order of log reads matters.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/ui/Text.h"
#include "game/driving/FPController.h"
#include "game/driving/PlayerNavMesh.h"
#include "game/driving/TargetHit.h"
#include "game/driving/playerAI.h"
#include "kits/vehicle/VehicleCameraController.h"
#include "kits/vehicle/VehicleController.h"
#include "tests/driving/CombatWorld.h"

namespace cv::drivingtest {
namespace {

// A combat scene with a gunman on the van. BuildGunfight has to run first, since the pointers
// below are null until then, and a second call within a test sets them all anew.
struct GunmanTest : CombatFixture {
    playerAI* ai = nullptr;
    Camera* cam = nullptr;
    GameObject* gunFire = nullptr;
    GameObject* particles = nullptr;
    // A place for the van to drive to. It has no effect until a test assigns it to the game's
    // LevelTarget.
    GameObject* stage = nullptr;
    GameObject* billboard = nullptr; // scenery between the two gangsters

    // Two gangsters ahead of the van, left and right; the aiming camera in front of the van's nose.
    void BuildGunfight(const std::function<void(Scene&)>& more = {}, int gangsterCount = 2) {
        std::vector<Vec3> at = {{-4, 0, 15}, {4, 0, 15}};
        // A count of 1 keeps the left gangster, which stays index 0 and is tagged "gang".
        at.resize(size_t(gangsterCount));
        BuildCombat(6, at, {0, 0.5f, 0}, 0, [&](Scene& s) {
            // The list is already filled here, because BuildCombat runs this callback after
            // creating the gangsters.
            for (auto& g : gangsters) {
                // Standing targets with silent guns: only the gunman acts here.
                g.agent->SetEnabled(false);
                g.script->nav = nullptr;
                g.script->CheckObj = nullptr;
            }
            GameObject* aim = s.CreateObject("Aim Camera", van);
            // The van's box ends 2 units ahead of its origin, so at 2.5 the aim ray starts outside
            // the van's own collider.
            aim->transform().SetLocalPosition({0, 1.4f, 2.5f});
            cam = aim->AddComponent<Camera>();
            gunFire = s.CreateObject("Gun", aim);
            gunFire->SetActive(false);
            particles = s.CreateObject("Shooting Effect", aim);
            particles->SetActive(false);
            billboard = s.CreateObject("Billboard");
            // Ten units behind the gangsters and spanning x from -2 to 2, so it is off the lines
            // from the camera to their chests at x -4 and 4.
            billboard->transform().SetPosition({0, 2, 25});
            billboard->AddComponent<BoxCollider>(Vec3{}, Vec3{4, 4, 1});
            stage = s.CreateObject("Stage 1");
            stage->transform().SetPosition({20, 0, -10});
            ai = van->AddComponent<playerAI>();
            ai->nav = van->AddComponent<NavAgent>();
            // Off at the start, so the van stands still until CarSetAtAI enables the agent.
            ai->nav->SetEnabled(false);
            ai->nav->SetSpeed(8);
            ai->cam = cam;
            ai->Game_Manager = gm;
            ai->mGun = gunFire;
            ai->Particles = particles;
            // Damage goes through this parent by child index, and the creation order makes child 0
            // the first gangster and child 1 the second.
            ai->gangObj = group;
            // Runs last, so a test can use or change everything wired above before the scripts
            // start.
            if (more) more(s);
        });
    }
    // Turns the camera toward a world point, then runs one frame so that the scripts cast their
    // rays along the new direction. Without that frame the flags would still describe the previous
    // aim.
    void AimAt(Vec3 p) {
        Vec3 from = cam->transform().Position();
        cam->transform().SetRotation(Quat::LookRotation((p - from).Normalized()));
        Frames();
    }
    // One unit above the feet, which is inside the capsule that spans 0 to 1.8.
    Vec3 Chest(int i) const { return gangsters[size_t(i)].body->transform().Position() + Vec3{0, 1.0f, 0}; }
    // Calls a script method by its registered name. For Shooting the argument 0 is the press and 1
    // the release. Damage is applied during the call, so no frame is needed before checking it. A
    // failed assertion here leaves only this helper; the test is marked failed but carries on.
    void Press(Component* gunman, std::vector<Value> args, const char* op = "Shooting") {
        std::string err;
        ASSERT_TRUE(Registry::Call(*gunman, op, args, nullptr, &err)) << err;
    }
};

TEST_F(GunmanTest, TheAimRayNamesTheGangsterByItsCollidersTag) {
    BuildGunfight();
    struct Case {
        const char* what;
        std::function<Vec3()> point;
        bool first, second;
    };
    // The order matters: the second gangster has to clear the first one's flag, and the scenery
    // has to clear the second one's.
    const std::vector<Case> cases = {
        {"first gangster", [&] { return Chest(0); }, true, false},
        {"second gangster", [&] { return Chest(1); }, false, true},
        {"scenery", [&] { return billboard->transform().Position(); }, false, false},
        {"open sky",
         [&] {
             return cam->transform().Position() + Vec3{0, 50, 5};
         },
         false, false},
    };
    for (const Case& c : cases) {
        AimAt(c.point());
        EXPECT_EQ(ai->flag_01, c.first) << c.what;
        EXPECT_EQ(ai->flag_02, c.second) << c.what;
    }
}

TEST_F(GunmanTest, FivePressesKillTheFirstGangsterAndASixthChangesNothing) {
    BuildGunfight();
    AimAt(Chest(0));
    NavMeshManager* first = gangsters[0].script;
    for (int i = 1; i <= 5; ++i) {
        Press(ai, {Value(0)});
        // The release must do no damage: health falls by 20 per round, 100 to 80 and so on,
        // reaching 0 on the fifth.
        Press(ai, {Value(1)});
        Frames();
        EXPECT_FLOAT_EQ(first->health_01, 100 - 20.0f * i);
        EXPECT_EQ(first->Enabled(), i < 5) << i;
    }
    EXPECT_TRUE(blast->ActiveSelf());
    // Drops the lines of the first five presses, so the search below sees those of the sixth
    // alone.
    Log::Take();
    Press(ai, {Value(0)});
    EXPECT_TRUE(Logged("Die Game Over"));
    EXPECT_FALSE(first->Enabled());
    EXPECT_FLOAT_EQ(gangsters[1].script->health_02, 100);
    EXPECT_FLOAT_EQ(gangsters[1].script->health_01, 100);
}

TEST_F(GunmanTest, TheSecondTagHitsChildOneOnlyInAGroupOfTwo) {
    BuildGunfight();
    AimAt(Chest(1));
    Press(ai, {Value(0)});
    EXPECT_FLOAT_EQ(gangsters[1].script->health_02, 80);
    EXPECT_FLOAT_EQ(gangsters[0].script->health_01, 100);

    // One gangster, tagged as a second one.
    BuildGunfight([&](Scene&) { gangsters[0].body->SetTag("gang2"); }, 1);
    // The retagged gangster is child 0 of a group of one, so the ray sets the second flag while
    // there is no child 1 to damage.
    AimAt(Chest(0));
    ASSERT_TRUE(ai->flag_02);
    Log::Take();
    Press(ai, {Value(0)});
    // Exactly one line means the press was noted but counted neither as a miss nor as a hit.
    auto lines = Log::Take();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "Shooting my Btn");
    EXPECT_FLOAT_EQ(gangsters[0].script->health_02, 100);
    EXPECT_FLOAT_EQ(gangsters[0].script->health_01, 100);
}

TEST_F(GunmanTest, MissesAndAMissingGroupDamageNothing) {
    BuildGunfight();
    AimAt(billboard->transform().Position());
    Press(ai, {Value(0)});
    EXPECT_TRUE(Logged("Not Target"));
    // The ray reads the collider's tag and needs no group, so the flag still comes up; the press
    // then has to cope with having no one to damage.
    ai->gangObj = nullptr;
    AimAt(Chest(0));
    ASSERT_TRUE(ai->flag_01);
    Press(ai, {Value(0)});
    for (auto& g : gangsters) {
        EXPECT_FLOAT_EQ(g.script->health_01, 100);
        EXPECT_FLOAT_EQ(g.script->health_02, 100);
    }
}

TEST_F(GunmanTest, FireObjectsShowOnThePressAndGoASecondAfterTheRelease) {
    BuildGunfight();
    Press(ai, {Value(0)});
    EXPECT_TRUE(gunFire->ActiveSelf());
    EXPECT_TRUE(particles->ActiveSelf());
    Seconds(3);
    EXPECT_TRUE(gunFire->ActiveSelf()) << "held";
    // The hide is timed from this release: 0.5 s, then a new press, then 0.6 s makes 1.1 s, past
    // the one-second delay.
    Press(ai, {Value(1)});
    Seconds(0.5f);
    EXPECT_TRUE(gunFire->ActiveSelf());
    Press(ai, {Value(0)}); // pressed again within the second, and held
    Seconds(0.6f);
    EXPECT_FALSE(gunFire->ActiveSelf()) << "the release's hide runs even though the button is held again";
    EXPECT_FALSE(particles->ActiveSelf());
    // Paused, the hide waits.
    Press(ai, {Value(0)});
    Press(ai, {Value(1)});
    Time::SetTimeScale(0);
    // These two seconds of frames add no game time, so the hide's whole second is still to run
    // once the scale is back at 1.
    Seconds(2);
    EXPECT_TRUE(gunFire->ActiveSelf());
    Time::SetTimeScale(1);
    Seconds(1.1f);
    EXPECT_FALSE(gunFire->ActiveSelf());
}

TEST_F(GunmanTest, SelfDrivingSendsTheVanToTheTargetOnce) {
    VehicleController* vc = nullptr;
    BuildGunfight([&](Scene&) {
        vc = van->AddComponent<VehicleController>();
        game->LevelTarget = stage;
    });
    EXPECT_EQ(ai->target, stage) << "taken from GamePlay every frame";
    Press(ai, {}, "CarSetAtAI");
    EXPECT_TRUE(ai->nav->Enabled());
    EXPECT_FALSE(vc->Enabled());
    EXPECT_TRUE(van->GetComponent<Rigidbody>()->IsKinematic());
    Vec3 dest = ai->nav->Destination();
    EXPECT_LT(std::hypot(dest.x - 20, dest.z + 10), 0.3f);
    float before = Distance(van->transform().Position(), stage->transform().Position());
    stage->transform().SetPosition({-20, 0, -10}); // the destination is not refreshed
    Seconds(2);
    EXPECT_LT(std::hypot(ai->nav->Destination().x - 20, ai->nav->Destination().z + 10), 0.3f);
    // Measured against the old stage position, as the stage itself has moved. The trip is about 22
    // units and two seconds at speed 8 cover at most 16, so asking for 5 leaves room for turning
    // and speeding up.
    EXPECT_LT(Distance(van->transform().Position(), {20, 0.5f, -10}), before - 5);

    // Without a level target the last one is kept.
    game->LevelTarget = nullptr;
    Frames(3);
    EXPECT_EQ(ai->target, stage);
}

TEST_F(GunmanTest, TheDragSteeredGunmanKillsItsGangsterInTwentyPresses) {
    PlayerNavMesh* pn = nullptr;
    BuildGunfight([&](Scene& s) {
        GameObject* man = s.CreateObject("Gunman");
        pn = man->AddComponent<PlayerNavMesh>();
        pn->cam = cam;
        pn->Game_Manager = gm;
        // This gunman's damage goes to the one gangster wired here, whichever one the ray meets.
        pn->G_NavMesh = gangsters[0].body;
        pn->nav = man->AddComponent<NavAgent>();
        game->LevelTarget = stage;
    });
    AimAt(billboard->transform().Position());
    EXPECT_FALSE(pn->flag_01);
    EXPECT_FALSE(pn->flag_02);
    Log::Take();
    Press(pn, {}, "BtnShooting");
    EXPECT_TRUE(Logged("Not Target"));
    AimAt(Chest(0));
    ASSERT_TRUE(pn->flag_01);
    // Each press takes 5, so the twentieth brings 100 to 0 and disables the script.
    for (int i = 1; i <= 20; ++i) {
        Press(pn, {}, "BtnShooting");
        EXPECT_EQ(gangsters[0].script->Enabled(), i < 20) << i;
    }
    EXPECT_FLOAT_EQ(gangsters[0].script->health_01, 0);
    // Aimed at the second gangster, it still damages its own one, through the second counter.
    AimAt(Chest(1));
    ASSERT_TRUE(pn->flag_02);
    // The flag picks the counter, not the victim. The wired gangster's script is already disabled,
    // yet its second counter still falls from 100 to 95.
    Press(pn, {}, "BtnShooting");
    EXPECT_FLOAT_EQ(gangsters[0].script->health_02, 95);
    EXPECT_FLOAT_EQ(gangsters[1].script->health_02, 100);

    Press(pn, {}, "playerMeshTargetSet");
    EXPECT_EQ(pn->Target, stage);
    EXPECT_LT(std::hypot(pn->nav->Destination().x - 20, pn->nav->Destination().z + 10), 0.3f);
}

TEST_F(DrivingFixture, ATargetLabelShowsItsHealthAndDiesAtZero) {
    TargetHit* t = nullptr;
    Text* label = nullptr;
    Build([&](Scene& s) {
        t = s.CreateObject("Target")->AddComponent<TargetHit>();
        label = s.CreateObject("Label", canvas)->AddComponent<Text>();
        t->Health = label;
    });
    // The amounts add up from a starting health of 50: 30, 10, -10, -17.5. Health is not held at
    // zero, and a hit on a target already below zero logs "Die" again.
    const struct {
        float amount;
        const char* text;
        bool die;
    } steps[] = {{20, "30", false}, {20, "10", false}, {20, "-10", true}, {7.5f, "-17.5", true}};
    Log::Take();
    for (auto& s : steps) {
        std::string err;
        ASSERT_TRUE(Registry::Call(*t, "TakeDemage", {Value(s.amount)}, nullptr, &err)) << err;
        EXPECT_EQ(label->text, s.text);
        // Logged empties the log, so each step is judged by its own lines.
        EXPECT_EQ(Logged("Die"), s.die) << s.text;
    }
}

struct FPControllerTest : CombatFixture {
    FPController* fp = nullptr;
    GameObject* gun = nullptr;
    GameObject* mount = nullptr;
    VehicleCameraController* charCam = nullptr;

    // Takes the y part of a rotation about the vertical axis, between -1 and 1; w follows from
    // unit length. The heading is twice the arcsine, so 0.6 gives about 73.7 degrees and 0 faces
    // +z.
    void BuildGun(float quatY) {
        // The van stands at z -20, behind the gun at the origin, which leaves the line to the
        // gangster at z 30 clear.
        BuildCombat(6, {{0, 0, 30}}, {0, 0.5f, -20}, 0, [&](Scene& s) {
            for (auto& g : gangsters) {
                g.agent->SetEnabled(false);
                g.script->nav = nullptr;
                g.script->CheckObj = nullptr;
            }
            GameObject* cc = s.CreateObject("CharacterCam");
            charCam = cc->AddComponent<VehicleCameraController>();
            game->CharacterCam = cc;
            gun = s.CreateObject("FPGun");
            gun->transform().SetPositionAndRotation({0, 1.0f, 0},
                                                    Quat{0, quatY, 0, std::sqrt(1 - quatY * quatY)});
            mount = s.CreateObject("GunCamPos");
            // Starting from the same rotation lets the tests compare the two headings directly.
            mount->transform().SetRotation(gun->transform().Rotation());
            fp = s.CreateObject("Gun Mount")->AddComponent<FPController>();
            fp->game_manager = gm;
            fp->FPGun = gun;
            fp->GunCamPos = mount;
        });
    }
    // Degrees from +z toward +x, between -180 and 180.
    float Heading(GameObject* go) const {
        Vec3 f = go->transform().Forward();
        return std::atan2(f.x, f.z) * kRad2Deg;
    }
};

TEST_F(FPControllerTest, StartSwitchesTheCharacterCameraToItsFixedMode) {
    BuildGun(0.6f);
    EXPECT_EQ(charCam->CurrentMode(), VehicleCameraController::Mode::Fixed);
}

TEST_F(FPControllerTest, InsideTheWindowTheGunTurnsFreelyWithTheHorizontalAxis) {
    BuildGun(0.6f); // about 73.7 degrees
    float start = Heading(gun);
    In().SetAxis("Horizontal", 1);
    Frames(10);
    // The axis value is added in degrees per frame, not per second: ten frames at 1 give 10, and
    // ten at -0.5 then take back 5.
    EXPECT_NEAR(Heading(gun), start + 10, 0.05);
    EXPECT_NEAR(Heading(mount), start + 10, 0.05);
    In().SetAxis("Horizontal", -0.5f);
    Frames(10);
    EXPECT_NEAR(Heading(gun), start + 5, 0.05);
}

TEST_F(FPControllerTest, PastTheWindowWithTheAxisPushedItIsPulledTowardTheEdgeHeading) {
    BuildGun(0.8f); // about 106.3 degrees
    float start = Heading(gun);
    Frames(10);
    EXPECT_FLOAT_EQ(Heading(gun), start) << "the axis at rest: nothing turns";
    In().SetAxis("Horizontal", 1);
    Frames(2);
    // The axis pushes toward larger headings, yet the heading falls, and h holds 0.65 in place of
    // the axis value 1.
    EXPECT_LT(Heading(gun), start - 1);
    EXPECT_FLOAT_EQ(fp->h, 0.65f);
    EXPECT_NEAR(Heading(mount), Heading(gun), 0.05);
}

TEST_F(FPControllerTest, TheTargetRayNamesAGangsterInRange) {
    BuildGun(0.0f); // facing +z, the gangster 30 m ahead
    Log::Take();
    Frames();
    EXPECT_TRUE(Logged("Game object name Gangster 1"));
    // The capsule's near side is 29.6 units away, so a range of 20 stops short of it. The check
    // above emptied the log, so the next one sees only the new frame.
    fp->range = 20;
    Frames();
    EXPECT_FALSE(Logged("Game object name Gangster 1"));
}

} // namespace
} // namespace cv::drivingtest
