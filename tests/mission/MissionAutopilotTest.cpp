// Level 0 played by the autopilot: it drives the van to each parking spot through the van's own controller
// and walks the character to the errand and return spots, while the stage triggers do the rest.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/nav/NavSystem.h"
#include "game/mission/GamePlay.h"
#include "game/mission/Timer.h"
#include "kits/autopilot/DriveAutopilot.h"
#include "kits/autopilot/WalkAutopilot.h"
#include "kits/character/CharacterWalker.h"
#include "kits/vehicle/VehicleController.h"
#include "tests/mission/MissionSession.h"

namespace {
using namespace cv;

// Goes through the scene's objects in their stored order and stops at the first that carries a T.
// Null means none does, which the test asserts on before use.
template <class T> T* Find(Scene& s) {
    for (auto& o : s.Objects())
        if (T* t = o->GetComponent<T>()) return t;
    return nullptr;
}
} // namespace

TEST(MissionAutopilot, DrivesAndWalksLevelZeroToTheEndWithinItsAllowance) {
    cv::testing::MissionSession d;
    d("setpref steer int 1"); // the on-screen wheel does not write the steer input
    d.Open(0);
    d.CloseDialog();
    Scene& scene = *d.engine().ActiveScene();
    GamePlay* game = Find<GamePlay>(scene);
    Timer* timer = Find<Timer>(scene);
    NavSystem* nav = scene.System<NavSystem>();
    ASSERT_TRUE(game && timer && nav && nav->Ready());
    auto* vc = game->Van->GetComponent<VehicleController>();
    auto* walker = game->Third_person->GetComponent<CharacterWalker>();
    ASSERT_TRUE(vc && walker);

    DriveAutopilot drive;
    WalkAutopilot walk;
    // Differs from the first stage's index 0, so the first driving frame plans a route.
    int drivingTo = -1;
    GameObject* walkingTo = nullptr;
    const float dt = 1.0f / 60;
    // 300 * 60 = 18000 frames, or 300 seconds at dt, so an autopilot that gets stuck ends the loop
    // instead of hanging the test.
    const int maxFrames = 300 * 60;
    int frame = 0;
    for (; frame < maxFrames && !d.ScreenShown(3); ++frame) {
        // Read afresh each frame, because the target changes when a stage is finished during the
        // frame step below.
        GameObject* stage = game->LevelTarget;
        ASSERT_NE(stage, nullptr);
        if (!game->Third_person->ActiveSelf()) {
            // The route is planned once per stage, from where the van stands at that moment; later
            // frames only follow it.
            if (drivingTo != game->c_level) {
                drive.Plan(nav, game->Van->transform().Position(), stage->Child(0)->transform().Position());
                drivingTo = game->c_level;
            }
            drive.Apply(*vc, dt);
        } else {
            GameObject* errand = stage->Child(1)->Child(1);
            // Once the errand spot goes inactive the goal becomes the return spot. The pointer
            // then differs from walkingTo, so a new path is planned from the character's current
            // position.
            GameObject* goal = errand->ActiveInHierarchy() ? errand : stage->Child(2);
            if (goal != walkingTo) {
                walk.Plan(nav, game->Third_person->transform().Position(), goal->transform().Position());
                walkingTo = goal;
            }
            walker->SetSteering(walk.Direction(game->Third_person->transform().Position()));
        }
        d("frames 1");
    }
    walker->ClearSteering();
    EXPECT_TRUE(d.ScreenShown(3)) << "stage " << game->c_level << " after " << frame << " frames";
    EXPECT_GT(timer->time, 0.0f);
    EXPECT_LT(frame, maxFrames);
}
