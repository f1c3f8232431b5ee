#include "app/AutoPlayer.h"

#include <fmt/format.h>

#include "engine/nav/NavSystem.h"
#include "game/frontend/LevelSelection.h"
#include "game/mission/GamePlay.h"
#include "game/mission/Timer.h"
#include "game/mission/UIManager.h"
#include "kits/character/CharacterWalker.h"
#include "kits/vehicle/VehicleController.h"

namespace cv {
namespace {
template <class T>
T* FindFirst(Engine& e) {
    for (Scene* s : e.LoadedScenes())
        for (auto& o : s->Objects())
            if (!o->IsDestroyed())
                if (T* t = o->GetComponent<T>()) return t;
    return nullptr;
}
bool Shown(UIManager& ui, int screen) {
    GameObject* s = ui.Screens ? ui.Screens->Child(screen) : nullptr;
    return s && s->ActiveInHierarchy();
}
} // namespace

GameObject* AutoPlayer::CurrentStage(GamePlay& gp) const {
    GameObject* level = gp.Levels ? gp.Levels->Child(gp.level_index) : nullptr;
    return level ? level->Child(gp.c_level) : nullptr;
}

LevelRun AutoPlayer::PlayLevel(int level, const Progress& progress, double maxGameSeconds) {
    progress_ = progress;
    run_ = LevelRun{};
    run_.level = level;
    driveGoal_ = walkGoal_ = nullptr;
    lastStage_ = -2;
    LevelSelection::Level_Index = level;
    engine_.LoadScene(3);
    double start = engine_.Clock().time;
    long guard = long(maxGameSeconds / dt_) * 4 + 600; // paused frames (dialogs) also count
    while (Step() && engine_.Clock().time - start < maxGameSeconds && run_.frames < guard) {
    }
    run_.gameSeconds = engine_.Clock().time - start;
    return run_;
}

bool AutoPlayer::Step() {
    GamePlay* gp = FindFirst<GamePlay>(engine_);
    UIManager* ui = FindFirst<UIManager>(engine_);
    if (gp && ui && gp->Started()) {
        if (Shown(*ui, 3) || Shown(*ui, 4)) {
            run_.completed = true;
            run_.stages = gp->c_level;
            if (progress_) progress_(fmt::format("level {} complete: {} stages", run_.level, run_.stages));
            return false;
        }
        if (Shown(*ui, 2)) {
            run_.failed = true;
            if (progress_) progress_(fmt::format("level {} failed in stage {}", run_.level, gp->c_level));
            return false;
        }
        Decide(*gp, *ui);
    }
    engine_.Frame(dt_);
    ++run_.frames;
    if (afterFrame_) afterFrame_();
    return true;
}

void AutoPlayer::Decide(GamePlay& gp, UIManager& ui) {
    // Dialogs first: the objective and instruction, then the gang warning.
    if (Shown(ui, 6)) ui.Ok2(ui.Screens->Child(6));
    if (Shown(ui, 0)) ui.CrossBtn(ui.Screens->Child(0));
    if (Shown(ui, 1)) ui.Resume(ui.Screens->Child(1));
    if (gp.c_level != lastStage_) {
        if (lastStage_ >= 0 && progress_) progress_(fmt::format("level {} stage {} done", run_.level, lastStage_));
        lastStage_ = gp.c_level;
        run_.stages = gp.c_level;
        driveGoal_ = walkGoal_ = nullptr;
    }
    GameObject* stage = CurrentStage(gp);
    if (!stage || !gp.Van) return;
    NavSystem* nav = engine_.ActiveScene() ? engine_.ActiveScene()->System<NavSystem>() : nullptr;

    if (gp.Third_person && gp.Third_person->ActiveInHierarchy()) {
        auto* walker = gp.Third_person->GetComponent<CharacterWalker>();
        GameObject* onFoot = stage->Child(1);
        GameObject* errand = onFoot ? onFoot->Child(1) : nullptr;
        GameObject* goal = errand && errand->ActiveInHierarchy() ? errand : stage->Child(2);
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
        // The gunfight handed the van to its agent; take the wheel back as a player would.
        if (ui.shift == 1) ui.ControlShiftiing();
        return;
    }
    GameObject* park = stage->Child(0);
    if (!park || !park->ActiveInHierarchy()) {
        vc->SetThrottle(0);
        vc->SetBrake(1);
        vc->SetHandbrake(1);
        return;
    }
    if (park != driveGoal_) {
        driveGoal_ = park;
        drive_.Plan(nav, gp.Van->transform().Position(), park->transform().Position());
    }
    drive_.Apply(*vc, float(dt_));
}

} // namespace cv
