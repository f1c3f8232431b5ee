// Level 6, a gunfight level, played end to end through the in-process driver: the gang warning, the van
// driving itself to the stage while the gunman aims through the aiming camera and fires with the on-screen
// button, the gangsters chasing and shooting, the control-shift button, and the level's two endings.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Format.h"
#include "engine/core/Math.h"
#include "tests/mission/MissionSession.h"

namespace cv::drivingtest {
namespace {

using nlohmann::json;

constexpr int kLevel = 6;
const std::string kGroup = "/Gangsters.child[6].child[1]";
const std::string kFire = "/GameplayCanvas/Shootingcontrol/Fire";
const std::string kShift = "/GameplayCanvas/S_Control";
const std::string kPistol = "/GameplayCanvas/Shootingcontrol/Pistol";
std::string HealthLabel(int i) {
    return "/GameplayCanvas/Shootingcontrol/GangHealth" + std::to_string(i + 1) + ".child[1].Text.text";
}
const std::string kFill = "UIManager.HealthBar.child[0].Image.fillAmount";

std::string Gangster(int i) {
    return kGroup + ".child[" + std::to_string(i) + "]";
}
std::string Script(int i) {
    return Gangster(i) + ".NavMeshManager";
}

struct Gunfight : cv::testing::MissionSession {
    Vec3 Pos(const std::string& path) {
        json p = (*this)("get " + path + ".position");
        return {p[0].get<float>(), p[1].get<float>(), p[2].get<float>()};
    }
    float Num(const std::string& path) { return (*this)("get " + path).get<float>(); }
    bool Flag(const std::string& path) { return (*this)("get " + path).get<bool>(); }
    double GameTime() { return (*this)("get Time.time").get<double>(); }

    // Stage 0 played, then the van into the gang zone of stage 1: the warning is up, the game paused.
    void ToGangWarning() {
        Open(kLevel);
        CloseDialog();
        PlayStage(0);
        ASSERT_EQ((*this)("get GamePlay.c_level"), 1);
        ASSERT_TRUE(Active("/Gangsters.child[6]"));
        json zone = (*this)("get /Gangsters.child[6].child[0].position");
        (*this)("set GamePlay.Van.position " + json::array({zone[0], 0.3, zone[2]}).dump());
        (*this)("frames 3");
    }

    // Turns the aimed gun so the aiming camera's centre is on the gangster's chest; true once the gunman's
    // aim ray reports it.
    bool AimAt(int gangster) {
        for (int attempt = 0; attempt < 5; ++attempt) {
            Vec3 cam = Pos("GamePlay.GunPoint.child[0]");
            Vec3 chest = Pos(Gangster(gangster)) + Vec3{0, 1.0f, 0};
            Quat q = Quat::LookRotation((chest - cam).Normalized());
            (*this)("set GamePlay.GunPoint.rotation " + json::array({q.x, q.y, q.z, q.w}).dump());
            Watch(1);
            if (Flag(gangster == 0 ? "GamePlay.Van.playerAI.flag_01" : "GamePlay.Van.playerAI.flag_02"))
                return true;
        }
        return false;
    }

    // A tap on a control of the fight, its frames watched.
    void FightTap(const std::string& path) {
        (*this)("tap " + path);
        Watch(2);
    }

    // Runs frames one by one and checks every gangster each frame: the game time of every shot (its gun
    // line goes to cool-down), the health bar on every hit it counts (a tenth lower on the 11th, else
    // unchanged), and its chase speed against its distance to the van.
    std::map<int, std::vector<double>> shots;
    std::map<int, bool> cooling;
    std::map<int, int> counts;
    int speedChecks = 0, barSteps = 0;
    void Watch(int frames) {
        for (int f = 0; f < frames; ++f) {
            float fill = Num(kFill);
            for (int g = 0; g < 2; ++g)
                counts[g] = (*this)("get " + Script(g) + ".c").get<int>();
            (*this)("frames 1");
            double t = GameTime();
            Vec3 van = Pos("GamePlay.Van");
            int stepsNow = 0;
            for (int g = 0; g < 2; ++g) {
                bool cool = Num(Script(g) + ".range") == 0;
                if (cool && !cooling[g]) shots[g].push_back(t);
                cooling[g] = cool;
                int c = (*this)("get " + Script(g) + ".c").get<int>();
                if (c != counts[g] && c == 0) ++stepsNow;
                if (!Flag(Script(g) + ".enabled") || !Flag(Script(g) + ".flag")) continue;
                float d = Distance(Pos(Gangster(g)), van);
                if (std::fabs(d - 10) < 0.6f) continue; // too close to the threshold to tell within a frame
                EXPECT_FLOAT_EQ(Num(Gangster(g) + ".NavAgent.speed"), d > 10 ? 15.0f : 10.0f) << "at " << d;
                ++speedChecks;
            }
            EXPECT_NEAR(Num(kFill), std::fmax(fill - 0.1f * float(stepsNow), 0.0f), 1e-5) << "at " << t;
            barSteps += stepsNow;
        }
    }
    void ExpectCoolDowns() {
        for (auto& [g, times] : shots)
            for (size_t i = 1; i < times.size(); ++i)
                EXPECT_GE(times[i] - times[i - 1], 2.0 - 1e-6)
                    << "gangster " << g << " fired twice within 2 s";
    }
};

TEST(GunfightLevel, SixIsPlayedThroughTheGunfightToTheEnd) {
    Gunfight d;
    d.ToGangWarning();
    ASSERT_TRUE(d.ScreenShown(6));
    EXPECT_FLOAT_EQ(d.TimeScale(), 0);
    EXPECT_FALSE(d.Active(kGroup));

    // Confirmed: the gangsters are out and the van drives itself to the stage in the shooting mode.
    d.Tap("/GameplayCanvas/Screens/GangWarning/Window/Ok2");
    EXPECT_FALSE(d.ScreenShown(6));
    EXPECT_FLOAT_EQ(d.TimeScale(), 1);
    EXPECT_TRUE(d.Active(kGroup));
    EXPECT_EQ(d("get GamePlay.Van.playerAI.gangObj.name"), "Gangster Group");
    EXPECT_TRUE(d.Active("/GameplayCanvas/Shootingcontrol"));
    EXPECT_TRUE(d.Flag("GamePlay.Van.NavAgent.enabled"));
    EXPECT_FALSE(d.Flag("GamePlay.Van.VehicleController.enabled"));
    Vec3 stage = d.Pos("GamePlay.LevelTarget");
    json dest = d("get GamePlay.Van.NavAgent.destination");
    EXPECT_LT(std::hypot(dest[0].get<float>() - stage.x, dest[2].get<float>() - stage.z), 0.5f);
    float before = Distance(d.Pos("GamePlay.Van"), stage);
    // Each gangster's count is brought near its 11th hit (a long fight in the real game); the hits that
    // follow are their own shots and contacts, watched frame by frame from here on.
    d("set " + Script(0) + ".c 7");
    d("set " + Script(1) + ".c 7");

    // The chase: 15 beyond 10 units of the van, 10 within; their guns on a 2 s cool-down.
    d.Watch(30);

    // Five aimed presses of the fire button kill the first gangster.
    for (int press = 1; press <= 5; ++press) {
        ASSERT_TRUE(d.AimAt(0)) << "press " << press;
        d.FightTap(kFire);
        EXPECT_FLOAT_EQ(d.Num(Script(0) + ".health_01"), 100 - 20.0f * press);
    }
    EXPECT_FALSE(d.Flag(Script(0) + ".enabled"));
    EXPECT_FALSE(d.Flag(Gangster(0) + ".NavAgent.enabled"));
    EXPECT_TRUE(d.Flag(Script(0) + ".BlastObject.active"));
    EXPECT_FLOAT_EQ(d.Num(Script(1) + ".health_02"), 100);
    EXPECT_TRUE(d.Active("GamePlay.Van.playerAI.mGun"));
    EXPECT_LT(Distance(d.Pos("GamePlay.Van"), stage), before - 0.5f) << "driving itself toward the stage";

    // The control-shift button: driving. The van stops on its wheels.
    d.FightTap(kShift);
    EXPECT_EQ(d("get UIManager.shift"), 0);
    EXPECT_FALSE(d.Flag("GamePlay.Van.NavAgent.enabled"));
    EXPECT_TRUE(d.Flag("GamePlay.Van.VehicleController.enabled"));
    EXPECT_TRUE(d.Active("/GameplayCanvas/CarControls"));
    EXPECT_FALSE(d.Active("/GameplayCanvas/Shootingcontrol"));
    d.Watch(60);
    EXPECT_FALSE(d.Active("GamePlay.Van.playerAI.mGun")) << "a second after the last release";

    // Facing the second gangster, the van is in its gun line and its look-out ray meets it: it fires on
    // every cool-down while it comes, and its 11th hit steps the bar.
    Vec3 to = d.Pos(Gangster(1)) - d.Pos("GamePlay.Van");
    d("set GamePlay.Van.euler " + json::array({0, std::atan2(to.x, to.z) * kRad2Deg, 0}).dump());
    for (int f = 0; f < 20 * 60 && (d.barSteps < 1 || d.shots[1].size() < 3); ++f)
        d.Watch(1);
    EXPECT_GE(d.barSteps, 1) << "an 11th hit stepped the bar";
    EXPECT_GE(d.shots[1].size(), 3u);
    EXPECT_GT(d.speedChecks, 20);
    d.ExpectCoolDowns();
    // Each shot's kick leaves the van a true rotation.
    json q = d("get GamePlay.Van.rotation");
    float norm = 0;
    for (auto& v : q)
        norm += v.get<float>() * v.get<float>();
    EXPECT_NEAR(norm, 1.0f, 1e-4);

    // Shooting again: the van drives itself on to the stage and parks there.
    d.FightTap(kShift);
    EXPECT_EQ(d("get UIManager.shift"), 1);
    EXPECT_TRUE(d.Flag("GamePlay.Van.NavAgent.enabled"));
    EXPECT_FALSE(d.Flag("GamePlay.Van.VehicleController.enabled"));
    EXPECT_TRUE(d.Active("/GameplayCanvas/Shootingcontrol"));
    for (int f = 0; f < 30 * 60 && !d.Flag("GamePlay.Third_person.active"); ++f)
        d.Watch(1);
    ASSERT_TRUE(d.Flag("GamePlay.Third_person.active")) << "parked at the stage";
    d.ExpectCoolDowns();

    // On foot: errand, return; the next stage is driven again.
    d.CharacterTo(d.ErrandSpot(1));
    d("frames 2");
    d.CloseDialog();
    d.CharacterTo(d.ReturnSpot(1));
    d("frames 2");
    ASSERT_EQ(d("get GamePlay.c_level"), 2);
    EXPECT_TRUE(d.Active(kShift));
    d.Tap(kShift); // back to driving for the last stage
    EXPECT_TRUE(d.Flag("GamePlay.Van.VehicleController.enabled"));
    d.PlayStage(2);
    EXPECT_TRUE(d.ScreenShown(3)) << "level complete";
    EXPECT_FALSE(d.ScreenShown(2));
}

TEST(GunfightLevel, GangstersThatEmptyTheBarFailTheLevel) {
    Gunfight d;
    d.ToGangWarning();
    d.Tap("/GameplayCanvas/Screens/GangWarning/Window/Ok2");
    // A van already shot to its last two tenths, each gangster one hit short of a step.
    d("set " + kFill + " 0.2");
    d("set " + Script(0) + ".c 10");
    d("set " + Script(1) + ".c 10");
    d("log");
    json r = d("until " + kFill + " == 0 20");
    ASSERT_EQ(r["met"], true);
    EXPECT_TRUE(d.ScreenShown(2)) << "level failed";
    EXPECT_FLOAT_EQ(d.TimeScale(), 0);
    bool gameOver = false;
    for (auto& line : d("log"))
        gameOver = gameOver || line["text"] == "game over";
    EXPECT_TRUE(gameOver);
    EXPECT_LT(d.Num(Script(0) + ".health"), 100);
    EXPECT_LT(d.Num(Script(1) + ".health"), 100);
    // The game stands still: a gun cooling down when the level failed stays so.
    std::vector<int> cooling;
    for (int g = 0; g < 2; ++g)
        if (d.Num(Script(g) + ".range") == 0) cooling.push_back(g);
    d("seconds 5");
    for (int g : cooling)
        EXPECT_FLOAT_EQ(d.Num(Script(g) + ".range"), 0) << "gangster " << g;
    EXPECT_FALSE(d.ScreenShown(3));
}

TEST(GunfightLevel, TheSidearmHitsItsOneGangsterAndTheLabelsShowWhatEachHasLeft) {
    Gunfight d;
    d.ToGangWarning();
    d.Tap("/GameplayCanvas/Screens/GangWarning/Window/Ok2");
    ASSERT_TRUE(d.Active(kPistol));
    for (int g = 0; g < 2; ++g)
        EXPECT_EQ(d("get " + HealthLabel(g)), "100") << "gangster " << g;
    auto expectLeft = [&](float first01, float first02, float second02) {
        EXPECT_FLOAT_EQ(d.Num(Script(0) + ".health_01"), first01);
        EXPECT_FLOAT_EQ(d.Num(Script(0) + ".health_02"), first02);
        EXPECT_FLOAT_EQ(d.Num(Script(1) + ".health_02"), second02);
        EXPECT_EQ(d("get " + HealthLabel(0)), cv::Str(std::fmin(first01, first02)));
        EXPECT_EQ(d("get " + HealthLabel(1)), cv::Str(second02));
    };

    // The gangsters keep coming: each press is aimed afresh.
    auto shoot = [&](int at, const std::string& control) {
        ASSERT_TRUE(d.AimAt(at));
        d.FightTap(control);
    };
    shoot(0, kPistol);
    expectLeft(95, 100, 100);
    shoot(0, kFire);
    expectLeft(75, 100, 100);
    // Aimed at the second gangster, the sidearm still hits the one it is wired to; the gun hits the second.
    shoot(1, kPistol);
    expectLeft(75, 95, 100);
    shoot(1, kFire);
    expectLeft(75, 95, 80);

    // At the sky: no one is hit.
    d("set GamePlay.GunPoint.euler [-60,0,0]");
    d.Watch(1);
    d("log");
    d.FightTap(kPistol);
    bool missed = false;
    for (auto& line : d("log"))
        missed = missed || line["text"] == "Not Target";
    EXPECT_TRUE(missed);
    expectLeft(75, 95, 80);

    // Fifteen more sidearm shots at the first gangster finish it; its label reads what it has left.
    for (int press = 0; press < 15; ++press)
        shoot(0, kPistol);
    EXPECT_FALSE(d.Flag(Script(0) + ".enabled"));
    EXPECT_EQ(d("get " + HealthLabel(0)), "0");

    // Back from driving to shooting, the switch sends the self-driving van on to the stage of the moment.
    d.FightTap(kShift);
    d("set GamePlay.Van.NavAgent.enabled true");
    d("set GamePlay.Van.NavAgent.destination " + d("get GamePlay.Van.position").dump());
    d("set GamePlay.Van.NavAgent.enabled false");
    d.FightTap(kShift);
    Vec3 stage = d.Pos("GamePlay.LevelTarget");
    json dest = d("get GamePlay.Van.PlayerNavMesh.Target.position");
    EXPECT_LT(std::hypot(dest[0].get<float>() - stage.x, dest[2].get<float>() - stage.z), 0.01f);
}

TEST(GunfightLevel, OnlyTheGunfightLevelsHaveTheSidearmAndTheHealthLabels) {
    struct Case {
        int level;
        bool sidearm;
    } cases[] = {{6, true}, {7, false}, {8, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        cv::testing::MissionSession d;
        d.Open(c.level);
        d("call UIManager.ActivateShootingControls");
        EXPECT_EQ(d.Active(kPistol), c.sidearm);
        EXPECT_EQ(d.Active("/GameplayCanvas/Shootingcontrol/GangHealth1"), c.sidearm);
        EXPECT_EQ(d.Raw("get GamePlay.Van.PlayerNavMesh").value("ok", false), c.sidearm);
        if (c.sidearm) {
            EXPECT_EQ(d("get GamePlay.Van.PlayerNavMesh.G_NavMesh.name"),
                      d("get /Gangsters.child[" + std::to_string(c.level) + "].child[1].child[0].name"));
        }
    }
}

TEST(GunfightLevel, TheGunMountTurnsWithTheHorizontalAxisOnlyInsideItsHeadingWindow) {
    Gunfight d;
    d.Open(kLevel);
    d.CloseDialog();
    const std::string gun = "FPController.FPGun", mount = "FPController.GunCamPos";
    auto heading = [&](const std::string& path) { return d("get " + path + ".euler")[1].get<float>(); };

    // Heading 75 (quaternion y about 0.61): free to turn, by the axis in degrees each frame.
    d("set " + gun + ".euler [0,75,0]");
    float mountBefore = heading(mount);
    d("axis Horizontal 0.5");
    d("frames 10");
    EXPECT_FLOAT_EQ(d.Num("FPController.h"), 0.5f) << "the axis reaches the mount";
    EXPECT_NEAR(heading(gun), 80, 0.6);
    EXPECT_NEAR(heading(mount) - mountBefore, 5, 0.6) << "the camera mount turns with the gun";

    // Heading 150 (y about 0.97): pulled back toward a heading of 0.65 while the axis is pushed.
    d("set " + gun + ".euler [0,150,0]");
    d("frames 3");
    EXPECT_FLOAT_EQ(d.Num("FPController.h"), 0.65f);
    EXPECT_LT(heading(gun), 150);
    EXPECT_LT(heading(mount), 150);
    // Until it is back in the window, where the axis turns it again.
    d("frames 60");
    EXPECT_GT(heading(gun), 60);
    EXPECT_LT(heading(gun), 97.2);
    EXPECT_FLOAT_EQ(d.Num("FPController.h"), 0.5f);
    // Let go, nothing turns.
    d("axis Horizontal 0");
    d("frames 2");
    float still = heading(gun);
    d("frames 20");
    EXPECT_FLOAT_EQ(heading(gun), still);
    EXPECT_FLOAT_EQ(d.Num("FPController.h"), 0);
}

} // namespace
} // namespace cv::drivingtest
