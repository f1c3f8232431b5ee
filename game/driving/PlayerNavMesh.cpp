/*
 * Update turns the camera's aim into two flags, and BtnShooting later spends them on the one
 * NavMeshManager wired here: the first group wears down its 01 counter, the second its 02 counter.
 * Navigation is separate and moves only when playerMeshTargetSet is called.
 */
#include "game/driving/PlayerNavMesh.h"

#include "engine/camera/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/nav/NavAgent.h"
#include "game/driving/AimRay.h"
#include "game/driving/NavMeshManager.h"
#include "game/mission/GamePlay.h"

namespace cv {

void PlayerNavMesh::Update() {
    const AimedGroup aimed = AimThrough(cam);
    flag_01 = aimed == AimedGroup::First;
    flag_02 = aimed == AimedGroup::Second;
}

// Hands the agent the target's position as it is at this call. Without a GamePlay the old Target
// stays; a null LevelTarget clears it and sends no destination.
void PlayerNavMesh::playerMeshTargetSet() {
    GamePlay* gp = Game_Manager ? Game_Manager->GetComponent<GamePlay>() : nullptr;
    if (!gp) return;
    Target = gp->LevelTarget;
    if (nav && Target) nav->SetDestination(Target->transform().Position());
}

// Uses the aim left by the last Update and casts no ray of its own.
void PlayerNavMesh::BtnShooting() {
    NavMeshManager* g = G_NavMesh ? G_NavMesh->GetComponent<NavMeshManager>() : nullptr;
    if (flag_01) {
        if (g) g->TakeDemage_01(kDamage);
    } else if (flag_02) {
        if (g) g->TakeDemage_02(kDamage);
    } else {
        Log::Info("Not Target");
    }
}

CV_REGISTER_CLASS(PlayerNavMesh) {
    r.Field("nav", &PlayerNavMesh::nav)
        .Field("Target", &PlayerNavMesh::Target)
        .Field("cam", &PlayerNavMesh::cam);
    r.Field("Game_Manager", &PlayerNavMesh::Game_Manager);
    r.Field("flag_01", &PlayerNavMesh::flag_01).Field("flag_02", &PlayerNavMesh::flag_02);
    r.Field("G_NavMesh", &PlayerNavMesh::G_NavMesh);
    r.Op("playerMeshTargetSet", &PlayerNavMesh::playerMeshTargetSet)
        .Op("BtnShooting", &PlayerNavMesh::BtnShooting);
}

} // namespace cv
