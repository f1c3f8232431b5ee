/*
 * Plays gangsters against the player's van and checks their hits, chase, gun and death. A test
 * builds a scene for a level, then runs frames or calls the hit methods directly; silencing the
 * guns or halting the agents leaves one source of hits to measure. Gun and contact hits go into
 * the same counter of a gangster, which steps a bar shared by them all, and an empty bar ends the
 * level. A gun in line with the van fires on the first frame, so changes that must come before
 * that go into the build hook.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Time.h"
#include "tests/driving/CombatWorld.h"

namespace cv::drivingtest {
namespace {

struct NavMeshManagerTest : CombatFixture {
    // The gangsters stand where they are: no agent to move them.
    std::function<void(Scene&)> StandStill = [this](Scene&) {
        for (auto& g : gangsters) {
            g.agent->SetEnabled(false);
            g.script->nav = nullptr;
        }
    };
    // Game times of the shots of a gangster over a span of real seconds.
    std::vector<double> ShotTimes(Gangster& g, float seconds, bool realTime = false) {
        std::vector<double> times;
        int last = g.script->c;
        for (int i = 0; i < int(seconds * 60 + 0.5f); ++i) {
            Frames();
            // Looks for a change, not a rise: the eleventh hit puts the counter back to 0, and
            // that shot must be recorded too.
            if (g.script->c != last)
                times.push_back(realTime ? Time::UnscaledTimeSinceStart() : Time::TimeSinceStart());
            last = g.script->c;
        }
        return times;
    }
    // Chasing with silent guns: only contacts hit.
    std::function<void(Scene&)> NoGun = [this](Scene&) {
        for (auto& g : gangsters)
            g.script->CheckObj = nullptr;
    };
};

// Each gangster counts its own hits. The eleventh resets the counter, takes a tenth off the shared
// bar and takes the passed amount off that gangster's health once. So 22 hits of 5 leave the bar
// at 0.8 and health at 90.
TEST_F(NavMeshManagerTest, EveryEleventhHitStepsTheSharedBarByATenth) {
    // Far apart and unwired guns, so only the calls below hit.
    BuildCombat(6, {{30, 0, 30}, {-30, 0, 30}});
    for (auto& g : gangsters)
        g.script->CheckObj = nullptr;
    struct Case {
        int hits;
        float fill;
        int count;
        float health;
    };
    const Case cases[] = {
        {10, 1.0f, 10, 100}, {11, 0.9f, 0, 95}, {21, 0.9f, 10, 95}, {22, 0.8f, 0, 90}, {23, 0.8f, 1, 90}};
    NavMeshManager* a = gangsters[0].script;
    int done = 0;
    for (const Case& c : cases) {
        for (; done < c.hits; ++done)
            a->TakeDemage(5);
        EXPECT_NEAR(fill->FillAmount(), c.fill, 1e-5) << c.hits;
        EXPECT_EQ(a->c, c.count) << c.hits;
        EXPECT_FLOAT_EQ(a->health, c.health) << c.hits;
    }
    // The second gangster counts its own hits on the same bar.
    NavMeshManager* b = gangsters[1].script;
    for (int i = 0; i < 10; ++i)
        b->TakeDemage(2);
    EXPECT_NEAR(fill->FillAmount(), 0.8f, 1e-5);
    b->TakeDemage(2);
    EXPECT_NEAR(fill->FillAmount(), 0.7f, 1e-5);
    EXPECT_FLOAT_EQ(b->health, 98);
    EXPECT_FALSE(screens->Child(2)->ActiveSelf());
}

// 109 hits are nine rounds of eleven plus 10, which leaves the bar at 0.1; hit 110 completes the
// tenth round and empties it. Hit 111 only begins a new round, yet it shows the screen again, so
// an empty bar counts on hits between the steps as well.
TEST_F(NavMeshManagerTest, AnEmptyBarFailsTheLevelOnThatHitAndEveryHitAfter) {
    BuildCombat(6, {{30, 0, 30}});
    NavMeshManager* a = gangsters[0].script;
    a->CheckObj = nullptr;
    for (int i = 0; i < 109; ++i)
        a->TakeDemage(5);
    EXPECT_NEAR(fill->FillAmount(), 0.1f, 1e-5);
    EXPECT_EQ(CountLogged("game over"), 0);
    EXPECT_FLOAT_EQ(Time::TimeScale(), 1.0f);
    a->TakeDemage(5); // the tenth step goes below 0, which the bar holds at 0
    EXPECT_FLOAT_EQ(fill->FillAmount(), 0.0f);
    EXPECT_EQ(CountLogged("game over"), 1);
    EXPECT_TRUE(screens->Child(2)->ActiveSelf());
    EXPECT_FLOAT_EQ(Time::TimeScale(), 0.0f);
    screens->Child(2)->SetActive(false);
    a->TakeDemage(5);
    EXPECT_EQ(CountLogged("game over"), 1);
    EXPECT_TRUE(screens->Child(2)->ActiveSelf());
}

// At levels 6, 8 and 9 the speed is 15 with the van 12 away and 10 with it 8 away. At levels 0, 5
// and 7 it is 7 at the distances tried. Level 7 lies among the fast ones, so the choice is not a
// simple threshold.
TEST_F(NavMeshManagerTest, ChaseSpeedDependsOnLevelAndDistance) {
    struct Case {
        int level;
        float distance;
        float speed;
    };
    const Case cases[] = {{6, 12, 15}, {6, 8, 10}, {8, 12, 15}, {9, 8, 10},
                          {5, 12, 7},  {7, 8, 7},  {0, 30, 7}};
    for (const Case& c : cases) {
        BuildCombat(c.level, {{c.distance, 0, 0}}, {0, 0.5f, 0}, 90);
        gangsters[0].script->CheckObj = nullptr;
        Frames();
        EXPECT_FLOAT_EQ(gangsters[0].agent->Speed(), c.speed) << "level " << c.level << " at " << c.distance;
        EXPECT_TRUE(gangsters[0].agent->HasDestination());
        Vec3 d = gangsters[0].agent->Destination() - van->transform().Position();
        EXPECT_LT(std::hypot(d.x, d.z), 0.3f);
    }
}

TEST_F(NavMeshManagerTest, TheGunFiresOncePerCoolDownWhileTheVanStaysInItsLine) {
    // The van faces the gangster (its look-out ray meets it) and the gangster's muzzle faces the van.
    BuildCombat(6, {{0, 0, 12}}, {0, 0.5f, 0}, 0, StandStill);
    Gangster& g = gangsters[0];
    EXPECT_EQ(g.script->c, 1) << "the first frame's shot";
    EXPECT_TRUE(g.gunFire->ActiveSelf());
    EXPECT_FLOAT_EQ(g.script->range, 0.0f);
    EXPECT_EQ(g.script->Gang, van);
    double last = Time::TimeSinceStart();
    std::vector<double> shots = ShotTimes(g, 12);
    // A sixth shot would need six cool-downs of at least 2 s each plus the frames that fire, which
    // does not fit into 12 s.
    ASSERT_EQ(shots.size(), 5u);
    for (double t : shots) {
        // The cool-down ends 2 s after the shot; the next frame's ray fires again.
        EXPECT_GE(t - last, 2.0);
        EXPECT_LT(t - last, 2.06);
        last = t;
    }
    // Paused, the pending cool-down waits: nothing fires however long the pause.
    Time::SetTimeScale(0);
    EXPECT_TRUE(ShotTimes(g, 5, true).empty());
    EXPECT_FLOAT_EQ(g.script->range, 0.0f);
    Time::SetTimeScale(1);
    // The cool-down was nearly over when the pause began, so it ends soon after time resumes. The
    // one after it takes at least 2 s more, which leaves room for a single shot in 2.1 s.
    EXPECT_EQ(ShotTimes(g, 2.1f).size(), 1u);
}

// A shot that meets the van sets range to 0 until the cool-down ends. The 2.5 s wait outlasts the
// cool-down of the shot fired during the build, so a range of 50 here belongs to the turned
// muzzle.
TEST_F(NavMeshManagerTest, AShotThatMeetsSceneryStartsNoCoolDown) {
    BuildCombat(6, {{0, 0, 12}}, {0, 0.5f, 0}, 0, StandStill);
    Gangster& g = gangsters[0];
    int hits = g.script->c;
    // The muzzle turned to the wall behind the van's side.
    g.muzzle->transform().SetRotation(Quat::LookRotation({0, 0, -1}));
    g.muzzle->transform().SetPosition({5, 1.35f, 0});
    Seconds(2.5f);
    Frames(10);
    EXPECT_EQ(g.script->c, hits);
    EXPECT_FLOAT_EQ(g.script->range, 50.0f);
    EXPECT_FALSE(g.gunFire->ActiveSelf());
}

// Errors in the rotation would add up from kick to kick, so it is checked after at least 12 shots.
// The final check wants some pitch left over, so the test cannot pass without a kick.
TEST_F(NavMeshManagerTest, TheVanKeepsAUnitRotationAndItsHeadingAfterManyShots) {
    BuildCombat(6, {{0, 0, 12}}, {0, 0.5f, 0}, 0, StandStill);
    Gangster& g = gangsters[0];
    ASSERT_GE(ShotTimes(g, 30).size(), 12u);
    Quat q = van->transform().Rotation();
    EXPECT_NEAR(q.Norm(), 1.0f, 1e-5);
    // The kick only pitches the van a little; the rotation stays a true rotation about the old heading.
    Vec3 fwd = van->transform().Forward();
    EXPECT_NEAR(fwd.Length(), 1.0f, 1e-5);
    EXPECT_NEAR(std::atan2(fwd.x, fwd.z) * kRad2Deg, 0.0f, 0.5f);
    EXPECT_LT(std::fabs(std::asin(fwd.y)) * kRad2Deg, 2.0f);
    EXPECT_GT(std::fabs(q.x), 0.0f);
}

// flag is true during the chase and false while the gangster touches the van, when the destination
// stays frozen. One contact adds one hit however long it lasts. The loops give up after 300
// frames, so a missed contact fails instead of hanging.
TEST_F(NavMeshManagerTest, ContactWithTheVanCountsAsAHitAndHaltsTheChaseUntilItEnds) {
    BuildCombat(6, {{0, 0, 8}}, {0, 0.5f, 0}, 0, NoGun);
    Gangster& g = gangsters[0];
    for (int i = 0; i < 300 && g.script->flag; ++i)
        Frames();
    ASSERT_FALSE(g.script->flag) << "the gangster walked into the van";
    EXPECT_EQ(g.script->c, 1);
    Vec3 frozen = g.agent->Destination();
    van->transform().SetPosition({0, 0.5f, -6});
    Frames(3);
    for (int i = 0; i < 300 && !g.script->flag; ++i)
        Frames();
    EXPECT_TRUE(g.script->flag) << "the contact ended when the van moved away";
    EXPECT_EQ(g.script->c, 1);
    Frames();
    EXPECT_GT(Distance(g.agent->Destination(), frozen), 3.0f) << "chasing the van again";
}

// Contact at zero health stops the agent. Moving the van away sets flag again but does not undo
// the stop.
TEST_F(NavMeshManagerTest, AGangsterInContactWithTheBarCountedEmptyStaysStopped) {
    BuildCombat(6, {{0, 0, 8}}, {0, 0.5f, 0}, 0, NoGun);
    Gangster& g = gangsters[0];
    g.script->health = 0;
    for (int i = 0; i < 300 && g.script->flag; ++i)
        Frames();
    ASSERT_FALSE(g.script->flag);
    Frames();
    EXPECT_TRUE(g.agent->IsStopped());
    EXPECT_TRUE(Logged("Completed"));
    van->transform().SetPosition({0, 0.5f, -20});
    Seconds(1);
    EXPECT_TRUE(g.script->flag);
    EXPECT_TRUE(g.agent->IsStopped()) << "new destinations do not restart a stopped agent";
}

TEST_F(NavMeshManagerTest, FiveGunmanHitsKillAGangster) {
    BuildCombat(6, {{20, 0, 20}, {-20, 0, 20}});
    for (auto& g : gangsters)
        g.script->CheckObj = nullptr;
    struct Case {
        void (NavMeshManager::*hit)(float);
        const char* line;
        int gangster;
    };
    const Case cases[] = {{&NavMeshManager::TakeDemage_01, "Health 01 ", 0},
                          {&NavMeshManager::TakeDemage_02, "Health 02 ", 1}};
    for (const Case& c : cases) {
        Gangster& g = gangsters[size_t(c.gangster)];
        EXPECT_EQ(g.script->BlastObject, blast) << "found among the van's children by its tag";
        for (int i = 1; i <= 4; ++i)
            (g.script->*c.hit)(20);
        EXPECT_TRUE(g.script->Enabled());
        EXPECT_TRUE(g.agent->Enabled());
        EXPECT_TRUE(Logged(std::string(c.line) + "20"));
        (g.script->*c.hit)(20);
        EXPECT_TRUE(Logged("Die Game Over"));
        EXPECT_FALSE(g.script->Enabled());
        EXPECT_FALSE(g.agent->Enabled());
        EXPECT_TRUE(g.agent->IsStopped());
        EXPECT_TRUE(blast->ActiveSelf());
        (g.script->*c.hit)(20); // the dead gangster again: the same death step
        EXPECT_TRUE(Logged("Die Game Over"));
        EXPECT_FALSE(g.script->Enabled());
        // Both cases use the same blast object, so it is hidden again; otherwise the second case
        // would find it active before its own gangster dies.
        blast->SetActive(false);
    }
}

// The search by tag overrides a BlastObject set beforehand. The space at the end of the tag is
// part of the string. With no tagged child the pointer ends up null, and death must still disable
// script and agent without a blast to show.
TEST_F(NavMeshManagerTest, TheLastTaggedBlastChildWinsAndWithoutOneTheDeathStillStops) {
    GameObject* wired = nullptr;
    BuildCombat(6, {{20, 0, 20}}, {0, 0.5f, 0}, 0, [&](Scene& s) {
        GameObject* first = s.CreateObject("Blast 1", van);
        first->SetTag("nuk 01 ");
        first->SetActive(false);
        wired = s.CreateObject("Wired");
        gangsters[0].script->BlastObject = wired;
    });
    EXPECT_EQ(gangsters[0].script->BlastObject, van->Child(1)) << "nuk 02, then nuk 01 : the last one";

    BuildCombat(6, {{20, 0, 20}}, {0, 0.5f, 0}, 0, [&](Scene&) { blast->SetTag("Untagged"); });
    NavMeshManager* m = gangsters[0].script;
    EXPECT_EQ(m->BlastObject, nullptr);
    for (int i = 0; i < 5; ++i)
        m->TakeDemage_01(20);
    EXPECT_FALSE(m->Enabled());
    EXPECT_FALSE(gangsters[0].agent->Enabled());
    EXPECT_FALSE(blast->ActiveSelf());
}

} // namespace
} // namespace cv::drivingtest
