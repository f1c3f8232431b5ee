// Every level of the real gameplay scene played by the autopilot, as the headless demo plays it: from the
// spawn point it drives to each stage's parking spot and finishes the level on the level clock's allowance.
// The gangsters stay live: the driving has to hold up under their fire, and in the gunfight levels the
// autopilot has to shoot them down with the gunfight's own controls (the aiming drag and the fire control).
#include <gtest/gtest.h>

#include <string>

#include "app/AutoPlayer.h"
#include "engine/ui/Image.h"
#include "game/driving/NavMeshManager.h"
#include "game/mission/GamePlay.h"
#include "game/mission/LevelTraits.h"
#include "game/mission/Timer.h"
#include "game/mission/UIManager.h"
#include "game/scenes/GameContent.h"
#include "tests/support/DriveSession.h"

namespace {
using namespace cv;

template <class T> T* Find(Engine& e) {
    for (Scene* s : e.LoadedScenes())
        for (auto& o : s->Objects())
            if (T* t = o->GetComponent<T>()) return t;
    return nullptr;
}

// A stuck van shows as one long stage even where the level as a whole still fits its allowance; the longest
// street route between two spots takes well under a minute.
constexpr double kStageDriveLimit = 90;

class AutoPlayerLevels : public ::testing::TestWithParam<int> {};

TEST_P(AutoPlayerLevels, DrivesToEveryParkingSpotWithinTheAllowanceAndSurvivesTheGang) {
    const int level = GetParam();
    cv::testing::DriveSession session;
    Engine& engine = session.engine();
    AutoPlayer player(engine);
    LevelRun run = player.PlayLevel(level, {}, 600);

    GamePlay* game = Find<GamePlay>(engine);
    Timer* timer = Find<Timer>(engine);
    UIManager* ui = Find<UIManager>(engine);
    ASSERT_TRUE(game && timer && ui);
    const int allowance = timer->time_array.at(size_t(level));
    EXPECT_EQ(allowance, GameContent::Get().world.timeAllowances.at(size_t(level)));
    ASSERT_TRUE(run.completed) << (run.failed ? "failed" : "unfinished") << " in stage " << run.stages
                               << " after " << run.gameSeconds << " s";

    const int stages = game->Levels->Child(level)->ChildCount();
    ASSERT_EQ(int(run.stageRuns.size()), stages);
    double driving = 0;
    std::string table;
    for (int s = 0; s < stages; ++s) {
        const StageRun& st = run.stageRuns[size_t(s)];
        EXPECT_GT(st.driveSeconds, 2.0) << "stage " << s; // at least the park bar's fill
        EXPECT_LT(st.driveSeconds, kStageDriveLimit) << "stage " << s;
        driving += st.driveSeconds;
        table += " " + std::to_string(int(st.driveSeconds + 0.5));
    }
    RecordProperty("stage_drive_seconds", table);
    RecordProperty("level_clock_seconds", std::to_string(timer->consumed));
    EXPECT_LT(driving, allowance);
    // The clock spent: driving, parking and the errands on foot.
    EXPECT_LT(timer->consumed, float(allowance));
    EXPECT_GT(timer->time, 0.0f);

    GameObject* gang = game->Gangsters->Child(level);
    if (gang->ChildCount() == 0) {
        EXPECT_EQ(run.gangWarnings, 0);
        return;
    }
    // Where the gang zone lies on the road into a later stage's spot, the van meets it (in level 1 it lies
    // past the last spot): the warning was confirmed, the gangsters came after the van, and its health bar
    // outlasted them.
    const bool meetsTheGang = level >= 3;
    if (!meetsTheGang && run.gangWarnings == 0) return;
    EXPECT_GE(run.gangWarnings, 1);
    GameObject* group = gang->Child(1);
    EXPECT_TRUE(group->ActiveSelf());
    Image* bar = ui->HealthBar->Child(0)->GetComponent<Image>();
    EXPECT_GT(bar->FillAmount(), 0.0f);
    if (!TraitsOfLevel(level).gunfight) {
        EXPECT_EQ(run.shots, 0);
        return;
    }
    // Five hits of the gunman down a gangster: every one of them was shot down.
    ASSERT_EQ(group->ChildCount(), 2);
    for (int i = 0; i < 2; ++i) {
        auto* man = group->Child(i)->GetComponent<NavMeshManager>();
        EXPECT_FALSE(man->Enabled()) << "gangster " << i;
        EXPECT_LE(i == 0 ? man->health_01 : man->health_02, 0.0f) << "gangster " << i;
    }
    EXPECT_GE(run.shots, 10);
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, AutoPlayerLevels, ::testing::Range(0, 10),
                         [](const ::testing::TestParamInfo<int>& i) {
                             return "Level" + std::to_string(i.param);
                         });

} // namespace
