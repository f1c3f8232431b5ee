#include "app/AutoPlayer.h"

#include <cmath>

#include <fmt/format.h>

#include "engine/camera/Camera.h"
#include "engine/input/Input.h"
#include "engine/input/InputModel.h"
#include "engine/nav/NavSystem.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Tap.h"
#include "game/driving/NavMeshManager.h"
#include "game/driving/playerAI.h"
#include "game/frontend/LevelSelection.h"
#include "game/mission/GamePlay.h"
#include "game/mission/GameplayLayout.h"
#include "game/mission/UIManager.h"
#include "kits/character/CharacterWalker.h"
#include "kits/vehicle/VehicleController.h"

namespace cv {
namespace {
// A gangster of the fight that the gunman can still hurt: the first of the group takes the "gang" shots, the
// second (of a pair only) the "gang2" ones.
bool Alive(GameObject* group, int i) {
    if (!group || i >= group->ChildCount() || (i == 1 && group->ChildCount() != 2)) return false;
    GameObject* g = group->Child(i);
    auto* m = g->GetComponent<NavMeshManager>();
    return m && g->ActiveInHierarchy() && m->Enabled() && (i == 0 ? m->health_01 : m->health_02) > 0;
}

// Where on a gangster to aim: metres above its feet, high on the body so the line clears the van's roof.
constexpr float kAimHeight = 1.55f;
constexpr float kRegripPixels = 200;   // a drag this long lifts and puts the finger back down
constexpr double kStallSeconds = 6.0;  // a self-driving van that stays put this long gets driven by hand
constexpr double kFireInterval = 0.25; // game seconds between presses of the fire control, a quick thumb
} // namespace

LevelRun AutoPlayer::PlayLevel(int level, const Progress& progress, double maxGameSeconds) {
    ReleaseAim();
    progress_ = progress;
    run_ = LevelRun{};
    run_.level = level;
    driveGoal_ = walkGoal_ = nullptr;
    lastStage_ = -2;
    parked_ = false;
    lastShot_ = -1e9;
    fightStage_ = -1;
    LevelSelection::Level_Index = level;
    engine_.LoadScene(3);
    double start = engine_.Clock().time;
    long guard = long(maxGameSeconds / dt_) * 4 + 600; // paused frames (dialogs) also count
    while (Step() && engine_.Clock().time - start < maxGameSeconds && run_.frames < guard) {
    }
    ReleaseAim();
    run_.gameSeconds = engine_.Clock().time - start;
    return run_;
}

void AutoPlayer::Finish() {
    if (parked_ && !run_.stageRuns.empty())
        run_.stageRuns.back().footSeconds = engine_.Clock().time - parkedAt_;
    parked_ = false;
}

bool AutoPlayer::Step() {
    auto [gp, ui, layout] = AutopilotCore::Look(engine_);
    if (gp && ui && layout && gp->Started()) {
        const AutopilotCore::Outcome outcome = AutopilotCore::Result(*layout);
        if (outcome == AutopilotCore::Outcome::Won) {
            run_.completed = true;
            run_.stages = gp->c_level;
            Finish();
            if (progress_) progress_(fmt::format("level {} complete: {} stages", run_.level, run_.stages));
            return false;
        }
        if (outcome == AutopilotCore::Outcome::Lost) {
            run_.failed = true;
            Finish();
            if (progress_) progress_(fmt::format("level {} failed in stage {}", run_.level, gp->c_level));
            return false;
        }
        Decide(*gp, *ui, *layout);
    }
    engine_.Frame(dt_);
    ++run_.frames;
    if (afterFrame_) afterFrame_();
    return true;
}

void AutoPlayer::Decide(GamePlay& gp, UIManager& ui, const GameplayLayout& layout) {
    // Dialogs first: the gang warning, then the objective and instruction, then the pause.
    using Dialog = AutopilotCore::Dialog;
    for (Dialog last = Dialog::None;;) {
        Dialog d = AutopilotCore::Waiting(layout);
        // Each answered once a frame, as before: one that stays up waits for the next.
        if (d == Dialog::None || d <= last) break;
        last = d;
        GameObject* screen = AutopilotCore::Screen(layout, d);
        if (d == Dialog::Gang) {
            ui.Ok2(screen);
            ++run_.gangWarnings;
            fightStage_ = gp.c_level;
            stallFrom_ = gp.Van ? gp.Van->transform().Position() : Vec3{};
            stallSince_ = engine_.Clock().time;
        } else if (d == Dialog::Objective) {
            ui.CrossBtn(screen);
        } else {
            ui.Resume(screen);
        }
    }
    const double now = engine_.Clock().time;
    if (gp.c_level != lastStage_) {
        if (lastStage_ >= 0 && progress_)
            progress_(fmt::format("level {} stage {} done", run_.level, lastStage_));
        Finish();
        lastStage_ = gp.c_level;
        run_.stages = gp.c_level;
        run_.stageRuns.push_back({});
        stageStart_ = now;
        driveGoal_ = walkGoal_ = nullptr;
    }
    const StageView* stage = AutopilotCore::CurrentStage(layout, gp);
    if (!stage || !stage->stage || !gp.Van) return;
    NavSystem* nav = engine_.ActiveScene() ? engine_.ActiveScene()->System<NavSystem>() : nullptr;

    if (AutopilotCore::OnFoot(gp)) {
        ReleaseAim();
        if (!parked_) {
            parked_ = true;
            parkedAt_ = now;
            run_.stageRuns.back().driveSeconds = now - stageStart_;
        }
        auto* walker = gp.Third_person->GetComponent<CharacterWalker>();
        GameObject* goal = AutopilotCore::WalkGoal(*stage);
        if (!walker || !goal) return;
        if (goal != walkGoal_) {
            walkGoal_ = goal;
            walk_.Plan(nav, gp.Third_person->transform().Position(), goal->transform().Position());
        }
        walker->SetSteering(walk_.Direction(gp.Third_person->transform().Position()));
        return;
    }

    auto* vc = gp.Van->GetComponent<VehicleController>();
    if (!vc) return;
    if (!vc->Enabled()) {
        // The gunfight handed the van to its agent: fight from it while it drives itself to the stage, and
        // take the wheel back as a player would once that is over (or from the next stage on).
        if (ui.shift == 1 && Fight(gp, ui, layout)) return;
        ReleaseAim();
        if (ui.shift == 1) ui.ControlShiftiing();
        return;
    }
    ReleaseAim();
    GameObject* park = AutopilotCore::DriveGoal(*stage);
    if (!park) {
        vc->SetThrottle(0);
        vc->SetBrake(1);
        vc->SetHandbrake(1);
        return;
    }
    if (park != driveGoal_) {
        driveGoal_ = park;
        core_.PlanDrive(engine_, drive_, *gp.Van, *park);
    }
    drive_.Apply(*vc, float(dt_));
}

bool AutoPlayer::Fight(GamePlay& gp, UIManager& ui, const GameplayLayout& layout) {
    const double now = engine_.Clock().time;
    auto* ai = gp.Van->GetComponent<playerAI>();
    // Only in the stage the fight began in: a later stage starts with the van still on its agent.
    if (gp.c_level != fightStage_ || !ai || !ai->cam || !ai->gangObj || !ui.Shootingcontrol ||
        !ui.Shootingcontrol->ActiveInHierarchy())
        return false;
    GameObject* group = ai->gangObj;
    const Vec3 vanAt = gp.Van->transform().Position();
    int target = -1;
    float nearest = 1e30f;
    for (int i = 0; i < 2; ++i)
        if (Alive(group, i)) {
            float d = Distance(group->Child(i)->transform().Position(), vanAt);
            if (d < nearest) nearest = d, target = i;
        }
    if (target < 0) {
        // Nobody left: let the van drive on by itself unless it has come to a stand.
        ReleaseAim();
        if (Distance(vanAt, stallFrom_) > 1.0f) {
            stallFrom_ = vanAt;
            stallSince_ = now;
        }
        return now - stallSince_ < kStallSeconds;
    }
    stallFrom_ = vanAt;
    stallSince_ = now;

    const Transform& cam = ai->cam->transform();
    Vec3 aimAt = group->Child(target)->transform().Position() + Vec3{0, kAimHeight, 0};
    Drag(aim_.Input(cam.Rotation(), cam.Position(), aimAt) / InputModel::kPointerAxisScale, layout);

    // The gunman's own aim state from the last frame says whether a press would hit.
    bool onTarget = (ai->flag_01 && Alive(group, 0)) || (ai->flag_02 && Alive(group, 1));
    if (onTarget && now - lastShot_ >= kFireInterval) {
        GameObject* fire = layout.FaceIn(GameControl::Fire, ui.Shootingcontrol);
        if (TapControl(fire)) {
            lastShot_ = now;
            ++run_.shots;
        }
    }
    return true;
}

// One frame of the aiming drag with the primary pointer, pressed on the open part of the screen.
void AutoPlayer::Drag(Vec2 pixels, const GameplayLayout& layout) {
    InputModel& input = Input::Model();
    if (!aimHeld_) {
        GameObject* surface = layout.First(GameControl::AimSurface);
        if (!surface) return;
        // Somewhere clear of the buttons and the crosshair.
        const Vec2 spots[] = {{400, 470}, {880, 470}, {640, 560}, {300, 330}, {980, 330}, {640, 200}};
        EventSystem& es = EventSystem::Current();
        for (Vec2 p : spots)
            if (es.RaycastAt(p).control == surface) {
                input.PointerDown(InputModel::kPrimaryPointer, p.x, p.y);
                aimHeld_ = true;
                aimPress_ = aimAt_ = p;
                return;
            }
        return;
    }
    if ((aimAt_ - aimPress_).Length() > kRegripPixels) {
        input.PointerUp(InputModel::kPrimaryPointer);
        input.PointerDown(InputModel::kPrimaryPointer, aimPress_.x, aimPress_.y);
        aimAt_ = aimPress_;
        return;
    }
    if (pixels.Length() < 1e-3f) return;
    aimAt_ = aimAt_ + pixels;
    input.PointerMove(InputModel::kPrimaryPointer, aimAt_.x, aimAt_.y);
}

void AutoPlayer::ReleaseAim() {
    if (!aimHeld_) return;
    Input::Model().PointerUp(InputModel::kPrimaryPointer);
    aimHeld_ = false;
}

} // namespace cv
