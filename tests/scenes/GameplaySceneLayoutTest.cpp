// The gameplay scene's typed layout, as the autopilots, the window's controls and the benchmarks read it:
// filled for the level being played, each entry the object the scripts themselves reach by child number,
// and the level's traits as the world content gives them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "game/mission/GamePlay.h"
#include "game/mission/GameplayLayout.h"
#include "game/mission/UIManager.h"
#include "tests/support/DriveSession.h"

namespace {
using namespace cv;

// The scripts on the scene's two manager objects.
GamePlay* GameOf(Engine& e) {
    GameObject* o = e.ActiveScene() ? e.ActiveScene()->FindPath("/GameManager") : nullptr;
    return o ? o->GetComponent<GamePlay>() : nullptr;
}
UIManager* UiOf(Engine& e) {
    GameObject* o = e.ActiveScene() ? e.ActiveScene()->FindPath("/UIManager") : nullptr;
    return o ? o->GetComponent<UIManager>() : nullptr;
}

struct LevelCase {
    int level;
    LevelTraits traits;
};

// The levels' traits as the game is designed: gunfights in levels 6, 8 and 9, the second van from level 6
// on, no health bar while driving in levels 0 and 2, the rate-us screen after levels 2 and 6.
const LevelCase kLevels[] = {
    {0, {false, 0, true, false, false}}, {1, {false, 0, false, false, false}},
    {2, {false, 0, true, true, false}},  {5, {false, 0, false, false, false}},
    {6, {true, 1, false, true, false}},  {7, {false, 1, false, false, false}},
    {8, {true, 1, false, false, false}}, {9, {true, 1, false, false, true}},
};

class GameplaySceneLayout : public ::testing::TestWithParam<LevelCase> {
  protected:
    void Open(int level) {
        session_("set LevelSelection.Level_Index " + std::to_string(level));
        session_("load 3");
        session_("frames 2");
    }
    cv::testing::DriveSession session_;
};

TEST_P(GameplaySceneLayout, TraitsComeFromTheContentAndTheScriptsFollowThem) {
    const LevelCase& c = GetParam();
    Open(c.level);
    Engine& engine = session_.engine();
    GameplayLayout* layout = GameplayLayout::Find(engine);
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->Level(), c.level);
    const LevelTraits& t = layout->Traits();
    EXPECT_EQ(t.gunfight, c.traits.gunfight);
    EXPECT_EQ(t.vehicle, c.traits.vehicle);
    EXPECT_EQ(t.healthBarHidden, c.traits.healthBarHidden);
    EXPECT_EQ(t.rateUs, c.traits.rateUs);
    EXPECT_EQ(t.lastLevel, c.traits.lastLevel);

    // The scripts act on the same traits: the level's van and its health bar.
    GamePlay* gp = GameOf(engine);
    UIManager* ui = UiOf(engine);
    ASSERT_TRUE(gp && ui);
    EXPECT_EQ(gp->Vehicle_index, c.traits.vehicle);
    ASSERT_NE(ui->HealthBar, nullptr);
    EXPECT_EQ(ui->HealthBar->ActiveSelf(), !c.traits.healthBarHidden);
}

TEST_P(GameplaySceneLayout, EveryScreenStageAndControlIsTheObjectTheScriptsReach) {
    const int level = GetParam().level;
    Open(level);
    Engine& engine = session_.engine();
    GameplayLayout* layout = GameplayLayout::Find(engine);
    ASSERT_NE(layout, nullptr);
    UIManager* ui = UiOf(engine);
    GamePlay* gp = GameOf(engine);
    ASSERT_TRUE(ui && ui->Screens && gp && gp->Levels);

    // Screens: UIManager.Screens child n is GameScreen n, the dialogs with their answering button inside.
    const char* names[] = {"Objective",         "Pause",  "LevelFailed", "LevelComplete",
                           "AllLevelsComplete", "RateUs", "GangWarning"};
    ASSERT_EQ(ui->Screens->ChildCount(), int(kGameScreenCount));
    for (std::size_t i = 0; i < kGameScreenCount; ++i) {
        GameObject* s = layout->Screen(GameScreen(i));
        ASSERT_NE(s, nullptr) << names[i];
        EXPECT_EQ(s, ui->Screens->Child(int(i))) << names[i];
        EXPECT_EQ(s->Name(), names[i]);
    }
    for (GameScreen d : {GameScreen::Objective, GameScreen::Pause, GameScreen::Gang}) {
        GameObject* answer = layout->Answer(d);
        ASSERT_NE(answer, nullptr) << layout->Screen(d)->Name();
        EXPECT_TRUE(answer->transform().IsChildOf(&layout->Screen(d)->transform()));
    }
    // The level opens on its objective, and nothing else is shown.
    EXPECT_TRUE(layout->Shown(GameScreen::Objective));
    EXPECT_FALSE(layout->Shown(GameScreen::Failed));
    EXPECT_FALSE(layout->Shown(GameScreen::Gang));

    // Stages: every level's, each view the stage object's children 0, 1 (with its child 1) and 2.
    for (int n = 0; n < gp->Levels->ChildCount(); ++n) {
        GameObject* lv = gp->Levels->Child(n);
        const auto& stages = layout->Stages(n);
        ASSERT_EQ(int(stages.size()), lv->ChildCount()) << "level " << n;
        for (int s = 0; s < lv->ChildCount(); ++s) {
            SCOPED_TRACE("level " + std::to_string(n) + " stage " + std::to_string(s));
            const StageView& v = stages[std::size_t(s)];
            GameObject* stage = lv->Child(s);
            EXPECT_EQ(v.stage, stage);
            EXPECT_EQ(v.park, stage->Child(0));
            EXPECT_EQ(v.onFoot, stage->Child(1));
            EXPECT_EQ(v.errand, stage->Child(1)->Child(1));
            EXPECT_EQ(v.returnSpot, stage->Child(2));
            EXPECT_EQ(layout->StageOf(stage), &v);
        }
    }
    EXPECT_EQ(layout->Stage(level, 0), &layout->Stages(level)[0]);
    EXPECT_EQ(layout->Stage(level, 99), nullptr);
    EXPECT_EQ(layout->Stage(-1, 0), nullptr);

    // The gangsters: Gangsters child n with its zone (child 0) and group (child 1), two in a gunfight.
    const GangView* gang = layout->Gang(level);
    ASSERT_NE(gang, nullptr);
    EXPECT_EQ(gang->object, gp->Gangsters->Child(level));
    if (gang->group) {
        EXPECT_EQ(gang->zone, gang->object->Child(0));
        EXPECT_EQ(gang->group, gang->object->Child(1));
    }
    if (layout->Traits().gunfight) {
        ASSERT_NE(gang->group, nullptr);
        EXPECT_EQ(gang->group->ChildCount(), 2);
    }

    // Controls: each has a face, named as the builder names it, under the panel the scripts show it with.
    struct ControlCase {
        GameControl control;
        const char* name;
        GameObject* panel;
    } controls[] = {
        {GameControl::Gas, "Gas", ui->CarControls},
        {GameControl::Brake, "Brake", ui->CarControls},
        {GameControl::SteeringWheel, "SteeringWheel", ui->CarControls},
        {GameControl::Left, "Left", ui->CarControls},
        {GameControl::Right, "Right", ui->CarControls},
        {GameControl::Joystick, "Joystick", ui->CharacterControl},
        {GameControl::Fire, "Fire", ui->Shootingcontrol},
        {GameControl::AimSurface, "AimSurface", gp->FPControl},
        {GameControl::Lock, "Lock", ui->CarControls},
        {GameControl::Release, "Release", ui->CarControls},
        {GameControl::Gear, "Gear", ui->CarControls},
        {GameControl::Camera, "CameraBtn", ui->CarControls},
        {GameControl::ControlShift, "S_Control", nullptr},
        {GameControl::Pause, "PauseBtn", nullptr},
    };
    ASSERT_EQ(std::size(controls), kGameControlCount);
    for (const ControlCase& cc : controls) {
        SCOPED_TRACE(cc.name);
        const auto& faces = layout->Faces(cc.control);
        ASSERT_FALSE(faces.empty());
        for (GameObject* f : faces)
            EXPECT_EQ(f->Name(), cc.name);
        if (cc.panel) {
            EXPECT_NE(layout->FaceIn(cc.control, cc.panel), nullptr);
        }
    }
    EXPECT_EQ(layout->Faces(GameControl::Pause).front(), layout->Shown(GameControl::Pause));
    EXPECT_EQ(layout->FaceIn(GameControl::Gas, ui->Shootingcontrol), nullptr);
    // The on-foot arrows steer like the car's buttons: the keys press whichever is shown.
    EXPECT_NE(layout->FaceIn(GameControl::Left, ui->CharacterControl), nullptr);
    EXPECT_EQ(ui->S_Control, layout->First(GameControl::ControlShift));
    ASSERT_NE(layout->GearForward(), nullptr);
    EXPECT_TRUE(layout->GearForward()->transform().IsChildOf(&layout->First(GameControl::Gear)->transform()));
}

INSTANTIATE_TEST_SUITE_P(Levels, GameplaySceneLayout, ::testing::ValuesIn(kLevels),
                         [](const ::testing::TestParamInfo<LevelCase>& i) {
                             return "Level" + std::to_string(i.param.level);
                         });

// Another scene has no gameplay layout: the readers find none and leave the menus alone.
TEST(GameplaySceneLayoutOutsidePlay, MenusHaveNone) {
    cv::testing::DriveSession session;
    session("load 1");
    session("frames 2");
    EXPECT_EQ(GameplayLayout::Find(session.engine()), nullptr);
}

} // namespace
