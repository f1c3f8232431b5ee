/*
 * Each late tick this finds whom the player is moving as, picks that carrier's goal for the stage
 * in GamePlay's c_level, then floats the object above the carrier, turns it toward the goal and
 * writes the distance. CurrentTarget builds on Carrier, and a null from either hides both arrow
 * and panel. A spot counts only while it is active in the hierarchy, so hiding one is enough to
 * move the arrow off it.
 */
#include "game/mission/GoalArrow.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/ui/Text.h"
#include "game/mission/GamePlay.h"

namespace cv {

namespace {
GameObject* Shown(const std::vector<GameObject*>& spots, int stage) {
    // A stage number past the end of the list means no goal, which hides the arrow.
    if (stage < 0 || stage >= int(spots.size())) return nullptr;
    GameObject* s = spots[size_t(stage)];
    return s && s->ActiveInHierarchy() ? s : nullptr;
}
bool Live(const GameObject* go) {
    return go && go->ActiveInHierarchy();
}
} // namespace

GameObject* GoalArrow::Carrier() const {
    GamePlay* gp = game_manager ? game_manager->GetComponent<GamePlay>() : nullptr;
    if (!gp) return nullptr;
    // The character wins when both are active; the van counts only while MainCam is active too.
    if (Live(gp->Third_person)) return gp->Third_person;
    if (Live(gp->MainCam) && Live(gp->Van)) return gp->Van;
    return nullptr;
}

GameObject* GoalArrow::CurrentTarget() const {
    GamePlay* gp = game_manager ? game_manager->GetComponent<GamePlay>() : nullptr;
    GameObject* carrier = Carrier();
    if (!gp || !carrier) return nullptr;
    int stage = gp->c_level;
    if (carrier == gp->Third_person) {
        GameObject* errand = Shown(errandSpots, stage);
        // The return spot gets its turn once the errand spot is missing or inactive.
        return errand ? errand : Shown(returnSpots, stage);
    }
    return Shown(parkSpots, stage);
}

void GoalArrow::Show(bool on) {
    // Comparing first avoids a SetActive call on every frame that changes nothing.
    if (arrow && arrow->ActiveSelf() != on) arrow->SetActive(on);
    if (DistancePanel && DistancePanel->ActiveSelf() != on) DistancePanel->SetActive(on);
}

void GoalArrow::LateUpdate() {
    GameObject* target = CurrentTarget();
    GameObject* carrier = Carrier();
    if (!target || !carrier) {
        Show(false);
        return;
    }
    // A non-null target already implies that game_manager and its GamePlay were found.
    GamePlay* gp = game_manager->GetComponent<GamePlay>();
    float lift = carrier == gp->Third_person ? characterHeight : vanHeight;
    Vec3 from = carrier->transform().Position();
    Vec3 to = target->transform().Position();
    // Height is left out, so the arrow stays level: from (0, 0, 0) to (30, 5, 40) the label reads
    // 50.
    Vec3 way{to.x - from.x, 0, to.z - from.z};
    float metres = way.Length();
    // Within a millimetre of the goal there is no usable direction to divide out, so the last
    // rotation stays.
    Quat facing = metres > 1e-3f ? Quat::LookRotation(way / metres) : transform().Rotation();
    transform().SetPositionAndRotation(from + Vec3{0, lift, 0}, facing);
    if (Distance) Distance->text = std::to_string(long(std::lround(metres))) + " " + unit;
    Show(true);
}

CV_REGISTER_CLASS(GoalArrow) {
    r.Field("game_manager", &GoalArrow::game_manager);
    r.Field("parkSpots", &GoalArrow::parkSpots)
        .Field("errandSpots", &GoalArrow::errandSpots)
        .Field("returnSpots", &GoalArrow::returnSpots);
    r.Field("arrow", &GoalArrow::arrow)
        .Field("DistancePanel", &GoalArrow::DistancePanel)
        .Field("Distance", &GoalArrow::Distance);
    r.Field("unit", &GoalArrow::unit)
        .Field("vanHeight", &GoalArrow::vanHeight)
        .Field("characterHeight", &GoalArrow::characterHeight);
    r.Getter("target", [](GoalArrow& a) { return a.CurrentTarget(); });
}

} // namespace cv
