/*
 * Switches the van from driven to agent-controlled and resolves the gunman's shots. Update
 * refreshes the stage target and the aim flags each frame; ActivationAtAi and BtnShooting then use
 * those stored values instead of working them out again. The two flags come from a single aim
 * result, so at most one is true after an Update. A press runs through Shooting to BtnShooting,
 * which picks the gangster by its child position in gangObj.
 */
#include "game/driving/playerAI.h"

#include "engine/camera/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/nav/NavAgent.h"
#include "engine/physics/Rigidbody.h"
#include "game/driving/AimRay.h"
#include "game/driving/NavMeshManager.h"
#include "game/mission/GamePlay.h"
#include "game/mission/ObjectLinks.h"
#include "kits/vehicle/VehicleController.h"

namespace cv {
namespace {
// Gives null when the child is missing or carries no NavMeshManager, and the caller then drops the
// shot.
NavMeshManager* GangsterAt(GameObject* group, int i) {
    GameObject* g = ChildOf(group, i);
    return g ? g->GetComponent<NavMeshManager>() : nullptr;
}
} // namespace

void playerAI::Update() {
    GamePlay* gp = Game_Manager ? Game_Manager->GetComponent<GamePlay>() : nullptr;
    // A null LevelTarget keeps the previous target here, whereas SetTarget copies the null as
    // well.
    if (gp && gp->LevelTarget) target = gp->LevelTarget;
    const AimedGroup aimed = AimThrough(cam);
    flag_01 = aimed == AimedGroup::First;
    flag_02 = aimed == AimedGroup::Second;
}

void playerAI::CarSetAtAI() {
    ActivationAtAi();
}

void playerAI::ActivationAtAi() {
    GamePlay* gp = Game_Manager ? Game_Manager->GetComponent<GamePlay>() : nullptr;
    if (GameObject* van = gp ? gp->Van : nullptr) {
        // The agent owns the van's pose from here on, so its body stops simulating.
        if (auto* rb = van->GetComponent<Rigidbody>()) rb->SetKinematic(true);
        if (auto* agent = van->GetComponent<NavAgent>()) agent->SetEnabled(true);
        // With its controller disabled, the van is left to the agent alone.
        if (auto* vc = van->GetComponent<VehicleController>()) vc->SetEnabled(false);
    }
    if (nav && target) nav->SetDestination(target->transform().Position());
}

void playerAI::SetTarget() {
    GamePlay* gp = Game_Manager ? Game_Manager->GetComponent<GamePlay>() : nullptr;
    if (gp) target = gp->LevelTarget;
}

// Zero is the press: gun and particles appear and one shot is dealt at once. Other values mean
// release, which hides both after one second.
void playerAI::Shooting(int i) {
    if (i == 0) {
        Show(mGun, true);
        Show(Particles, true);
        BtnShooting();
    } else {
        Invoke("Disable", 1.0f);
    }
}

void playerAI::BtnShooting() {
    Log::Info("Shooting my Btn");
    if (flag_01) {
        if (NavMeshManager* g = GangsterAt(gangObj, 0)) g->TakeDemage_01(kDamage);
    } else if (flag_02) {
        // The second gangster counts only in a group of exactly two; with any other child count,
        // an aim at the second group deals no damage.
        if (gangObj && gangObj->ChildCount() == 2)
            if (NavMeshManager* g = GangsterAt(gangObj, 1)) g->TakeDemage_02(kDamage);
    } else {
        Log::Info("Not Target");
    }
}

void playerAI::Disable() {
    Show(mGun, false);
    Show(Particles, false);
}

CV_REGISTER_CLASS(playerAI) {
    r.Field("nav", &playerAI::nav).Field("target", &playerAI::target);
    r.Field("Game_Manager", &playerAI::Game_Manager);
    r.Field("flag_01", &playerAI::flag_01).Field("flag_02", &playerAI::flag_02);
    r.Field("cam", &playerAI::cam).Field("Particles", &playerAI::Particles).Field("mGun", &playerAI::mGun);
    r.Field("gangObj", &playerAI::gangObj);
    r.Op("CarSetAtAI", &playerAI::CarSetAtAI).Op("ActivationAtAi", &playerAI::ActivationAtAi);
    r.Op("SetTarget", &playerAI::SetTarget).Op("Shooting", &playerAI::Shooting);
    r.Op("BtnShooting", &playerAI::BtnShooting).Op("Disable", &playerAI::Disable);
}

} // namespace cv
