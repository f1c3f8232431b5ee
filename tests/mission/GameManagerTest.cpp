// The parking-stage manager on a small scene of its own: start-up, the animation steps and the turn window.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/input/InputModel.h"
#include "game/mission/GameManager.h"
#include "kits/minimap/MinimapMarker.h"
#include "kits/vehicle/VehicleCameraController.h"

namespace {
using namespace cv;

// Builds a small parking level by hand and checks which objects the manager switches on, which
// counters it moves and what it logs. SetUp creates the hierarchy, hands its roots to the manager
// and runs one frame, after which start-up is done and a test can call the manager directly. The
// manager finds stages, animations and gang parts by child index, so the order of creation is part
// of the setup. Log lines are checked by draining the log before a call and searching what the
// call added; this helper does the search and wants the whole text to match.
bool Logged(const std::vector<LogLine>& lines, const std::string& text) {
    for (auto& l : lines)
        if (l.text == text) return true;
    return false;
}

class GameManagerScene : public ::testing::Test {
  protected:
    void SetUp() override {
        EngineOptions o;
        o.inMemoryStore = true;
        engine = std::make_unique<Engine>(o);
        engine->BuildScene(3, [&](Scene& s) {
            GameObject* vehicles = s.CreateObject("Vehicles");
            // Both vehicles start inactive, so an active one later proves that the manager chose
            // it.
            for (int i = 0; i < 2; ++i)
                s.CreateObject("Vehicle " + std::to_string(i), vehicles)->SetActive(false);
            GameObject* spawn = s.CreateObject("SpawnPoint");
            s.CreateObject("Spawn", spawn)->transform().SetPosition({5, 0, 7});
            levels = s.CreateObject("Levels");
            GameObject* level = s.CreateObject("Level 0", levels);
            // Four stages but three animations in each, so the two counts cannot be mistaken for
            // one another. Within a stage the marker is child 0 and the animations are child 1,
            // which Anim() below relies on.
            for (int st = 0; st < 4; ++st) {
                GameObject* stage = s.CreateObject("Stage " + std::to_string(st), level);
                s.CreateObject("Marker", stage)->AddComponent<MinimapMarker>();
                GameObject* anims = s.CreateObject("Animations", stage);
                for (int a = 0; a < 3; ++a) {
                    GameObject* anim = s.CreateObject("Anim " + std::to_string(a), anims);
                    s.CreateObject("Target", anim);
                    anim->SetActive(false);
                }
                stage->SetActive(false);
            }
            level->SetActive(false);
            // In the gang, the zone is child 0 and the group child 1; the tests address them by
            // these indices.
            GameObject* gangsters = s.CreateObject("Gangsters");
            GameObject* gang = s.CreateObject("Gang 0", gangsters);
            s.CreateObject("Zone", gang);
            s.CreateObject("Group", gang)->SetActive(false);
            gang->SetActive(false);
            GameObject* cam = s.CreateObject("Cam");
            GameObject* animCam = s.CreateObject("Character_Cam");
            animCam->AddComponent<VehicleCameraController>();
            fp = s.CreateObject("FPPlayer");

            // The fields are filled inside the build callback, ahead of the first frame, because
            // start-up reads them. FPPlayer is left unset on purpose of the start-up test, and the
            // turning test assigns it.
            gm = s.CreateObject("GameManager")->AddComponent<GameManager>();
            gm->Vehicles = vehicles;
            gm->SpawnPoint = spawn;
            gm->Levels = levels;
            gm->Gangsters = gangsters;
            gm->Cam = cam;
            gm->Character_Cam = animCam;
        });
        // This frame runs the manager's start-up; without it, Player and the first stage would not
        // be in place.
        engine->Frame(1.0 / 60);
    }
    GameObject* Stage(int s) const { return levels->Child(0)->Child(s); }
    GameObject* Anim(int stage, int a) const { return Stage(stage)->Child(1)->Child(a); }

    std::unique_ptr<Engine> engine;
    GameManager* gm = nullptr;
    GameObject* levels = nullptr;
    GameObject* fp = nullptr;
};

TEST_F(GameManagerScene, StartPlacesVehicleZeroAndShowsStageZeroOfLevelZero) {
    EXPECT_EQ(gm->Player, gm->Vehicles->Child(0));
    EXPECT_TRUE(gm->Player->ActiveSelf());
    EXPECT_FALSE(gm->Vehicles->Child(1)->ActiveSelf());
    EXPECT_EQ(gm->Player->transform().Position(), (Vec3{5, 0, 7}));
    EXPECT_TRUE(levels->Child(0)->ActiveSelf());
    EXPECT_TRUE(Stage(0)->ActiveSelf());
    EXPECT_FALSE(Stage(1)->ActiveSelf());
    EXPECT_FALSE(gm->Character_Cam->ActiveSelf());
    // Without a first-person player the frame tick is silent.
    Log::Take();
    engine->Frame(1.0 / 60);
    for (auto& l : Log::Take())
        EXPECT_EQ(l.text.find("OutSide"), std::string::npos) << l.text;
}

TEST_F(GameManagerScene, AnimationStepsAdvanceStageAndAnimationTogetherAndStopAtTheLast) {
    Log::Take();
    gm->AnimationOnParking(0);
    EXPECT_TRUE(Logged(Log::Take(), "Child count3"));
    EXPECT_TRUE(Anim(0, 0)->ActiveSelf());
    EXPECT_FALSE(Anim(0, 1)->ActiveSelf());
    EXPECT_FALSE(gm->Cam->ActiveSelf());
    EXPECT_TRUE(gm->Character_Cam->ActiveSelf());
    // The camera follows child 0 of the animation, the object named Target, not the animation
    // itself.
    EXPECT_EQ(gm->Character_Cam->GetComponent<VehicleCameraController>()->target, Anim(0, 0)->Child(0));

    gm->NextAnimOnParking();
    EXPECT_FALSE(Stage(0)->Child(0)->GetComponent<MinimapMarker>()->Visible());
    // One call moves both counters: A_c_level picks the animation and c_level the stage. The
    // animation shown still belongs to stage 0, although c_level is already 1.
    EXPECT_EQ(gm->A_c_level, 1);
    EXPECT_EQ(gm->c_level, 1);
    EXPECT_FALSE(Anim(0, 0)->ActiveSelf());
    EXPECT_TRUE(Anim(0, 1)->ActiveSelf());
    gm->NextAnimOnParking();
    // 2 is the last index of the three animations, so the next call has nowhere to go.
    EXPECT_EQ(gm->A_c_level, 2);
    EXPECT_EQ(gm->c_level, 2);
    EXPECT_TRUE(Anim(0, 2)->ActiveSelf());
    // The last animation is shown: a further step changes nothing.
    gm->NextAnimOnParking();
    EXPECT_EQ(gm->A_c_level, 2);
    EXPECT_EQ(gm->c_level, 2);
    EXPECT_TRUE(Anim(0, 2)->ActiveSelf());

    Log::Take();
    gm->DeactivateAnim();
    EXPECT_TRUE(gm->Cam->ActiveSelf());
    EXPECT_FALSE(gm->Character_Cam->ActiveSelf());
    EXPECT_EQ(gm->A_c_level, 0);
    // A_c_level went back to 0 but c_level stayed at 2, so stage 2 is the one to be shown.
    for (int s = 0; s < 4; ++s)
        EXPECT_EQ(Stage(s)->ActiveSelf(), s == 2) << s;
    EXPECT_EQ(gm->prev, 2);
    EXPECT_TRUE(gm->Gangsters->Child(0)->ActiveSelf());
    EXPECT_TRUE(Logged(Log::Take(), "Curre level 0"));

    gm->GangstersTriggers();
    EXPECT_TRUE(gm->Gangsters->Child(0)->Child(1)->ActiveSelf());
    // The number is the gang's child count: the zone and the group.
    EXPECT_TRUE(Logged(Log::Take(), "Gansgters Child 2"));
}

TEST_F(GameManagerScene, LastStageLogsGameCompleted) {
    // 3 is the last index of the four stages. Setting it directly skips the way there.
    gm->c_level = 3;
    Log::Take();
    gm->ActivateNextParking();
    EXPECT_TRUE(Logged(Log::Take(), "Game Completed"));
    EXPECT_EQ(gm->prev, 3);
}

TEST_F(GameManagerScene, FirstPersonPlayerTurnsOnlyWithinItsWindow) {
    gm->FPPlayer = fp;
    // The axis is held at 5 for the whole run, which makes the turn 5 degrees in each frame.
    Input::Model().SetAxis("Horizontal", 5);
    std::vector<float> headings;
    for (int i = 0; i < 10; ++i) {
        engine->Frame(1.0 / 60);
        headings.push_back(fp->transform().EulerAngles().y);
    }
    // Five degrees a frame, whatever the frame time, until sin(heading / 2) passes 0.2 (about 23 degrees).
    EXPECT_NEAR(headings[0], 5, 1e-3);
    EXPECT_NEAR(headings[3], 20, 1e-3);
    // The window is tested on the heading before the turn: at 20 degrees sin(10°) is 0.174, so a
    // fifth turn is made; at 25, sin(12.5°) is 0.216 and it stops. The heading therefore ends at
    // 25, past the limit of about 23.
    EXPECT_NEAR(headings[4], 25, 1e-3);
    EXPECT_NEAR(headings[9], 25, 1e-3);
    auto lines = Log::Take();
    // The line ends in a varying number, so only its beginning is compared; rfind with position 0
    // matches at the start of the text or not at all.
    bool greater = false;
    for (auto& l : lines)
        greater |= l.text.rfind("Greater value ", 0) == 0;
    EXPECT_TRUE(greater);
}

} // namespace
