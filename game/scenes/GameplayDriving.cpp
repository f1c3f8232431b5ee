// Attaches the driving, combat and first-person scripts to the gameplay scene and binds the car and fire
// controls: the vehicle controls on the UI manager object, a gangster script on every gangster, a gunman on
// each van (and in the gunfight levels the sidearm gunman and the gangsters' health labels), the first-person
// input and gun mount on the first-person player, the look-around control, and the scene's pointer-drag
// picker.
#include "engine/camera/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/nav/NavAgent.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Text.h"
#include "game/driving/FPController.h"
#include "game/driving/InputControl.h"
#include "game/driving/LookButton.h"
#include "game/driving/NavMeshManager.h"
#include "game/driving/PlayerController.h"
#include "game/driving/PlayerNavMesh.h"
#include "game/driving/TargetHealthSync.h"
#include "game/driving/TargetHit.h"
#include "game/driving/playerAI.h"
#include "game/mission/GamePlay.h"
#include "game/mission/LevelTraits.h"
#include "game/scenes/GameplayRefs.h"
#include "game/scenes/UiBuild.h"
#include "kits/firstperson/FPSMouseLook.h"
#include "kits/firstperson/FPSPlayer.h"
#include "kits/firstperson/FPSWeapon.h"
#include "kits/pointerdrag/PointerDragPicker.h"
#include "kits/steeringwheel/SteeringWheel.h"

namespace cv {
namespace {

EventTrigger* TriggerOn(GameObject* go) {
    if (!go) return nullptr;
    auto* t = go->GetComponent<EventTrigger>();
    return t ? t : go->AddComponent<EventTrigger>();
}

// A hold control: one call with `down` on press and one with `up` on release.
template <class T, class Op> void BindHold(GameObject* control, T* target, Op op, Value down, Value up) {
    if (EventTrigger* t = TriggerOn(control)) {
        uibuild::BindEvent(t, EventTriggerType::PointerDown, target, op, {down});
        uibuild::BindEvent(t, EventTriggerType::PointerUp, target, op, {up});
    }
}

template <class T, class Op, class... Arg> void BindClick(GameObject* control, T* target, Op op, Arg... arg) {
    if (auto* b = control ? control->GetComponent<Button>() : nullptr)
        uibuild::BindClick(b, target, op, arg...);
}

void CarControls(GameplayRefs& g) {
    auto& car = g.car;
    auto* pc = g.uiManager->AddComponent<PlayerController>();
    pc->game_play = g.gameManager;
    pc->Steer = car.steeringWheel;
    pc->Gear = car.gear;
    pc->HandBrakeBtn = {car.handBrakeLock, car.handBrakeRelease};
    if (car.steeringWheel && !car.steeringWheel->GetComponent<SteeringWheel>())
        car.steeringWheel->AddComponent<SteeringWheel>();

    BindHold(car.gas, pc, &PlayerController::throttleInput, Value(1), Value(0));
    // The brake pedal holds the brakes with the brake light on while pressed.
    BindHold(car.brake, pc, &PlayerController::HandBrake, Value(1), Value(0));
    BindHold(car.left, pc, &PlayerController::SteerControls, Value(-1), Value(0));
    BindHold(car.right, pc, &PlayerController::SteerControls, Value(1), Value(0));
    BindClick(car.handBrakeLock, pc, &PlayerController::SetHandBrake, Value(true));
    BindClick(car.handBrakeRelease, pc, &PlayerController::SetHandBrake, Value(false));
    BindClick(car.gear, pc, &PlayerController::GearBox);
    if (auto* look = car.look ? car.look->GetComponent<LookButton>() : nullptr)
        look->view = g.vehicles[TraitsOfLevel(g.level).vehicle].lookCamera;
}

void Gangsters(GameplayRefs& g) {
    const GameplayVehicleRefs& van = g.vehicles[TraitsOfLevel(g.level).vehicle];
    for (GameplayGangRefs& gang : g.gangs)
        for (GameplayGangsterRefs& man : gang.gangsters) {
            auto* nm = man.body->AddComponent<NavMeshManager>();
            nm->nav = man.body->GetComponent<NavAgent>();
            nm->CheckObj = man.muzzle;
            nm->Gun = man.gunFire;
            nm->game_play = g.gameManager;
            nm->HealthBar = g.healthBar;
            nm->BlastObject = van.blasts.empty() ? nullptr : van.blasts.front();
        }
}

// The gunfight levels: a sidearm beside the gun (PlayerNavMesh, at the fight's first gangster, on the van's
// own agent), and each gangster's health on a label that the fire controls bring up to date after the shot.
void Sidearm(GameplayRefs& g, GameObject* van) {
    const size_t level = size_t(g.level);
    const GameplayGangRefs* gang = level < g.gangs.size() ? &g.gangs[level] : nullptr;
    if (!van || !gang || gang->gangsters.empty()) return;
    const GameplayVehicleRefs& v = g.vehicles[TraitsOfLevel(g.level).vehicle];

    auto* pistol = van->AddComponent<PlayerNavMesh>();
    pistol->nav = van->GetComponent<NavAgent>();
    pistol->cam = v.aimCamera ? v.aimCamera->GetComponent<Camera>() : nullptr;
    pistol->Game_Manager = g.gameManager;
    pistol->G_NavMesh = gang->gangsters.front().body;
    if (EventTrigger* t = TriggerOn(g.shooting.pistol)) {
        uibuild::BindEvent(t, EventTriggerType::PointerDown, pistol, &PlayerNavMesh::BtnShooting);
        g.shooting.pistol->SetActive(true);
    }
    // Each switch between shooting and driving sends the self-driving van on to the stage of the moment.
    BindClick(g.shooting.controlShift, pistol, &PlayerNavMesh::playerMeshTargetSet);

    auto* sync = g.uiManager->AddComponent<TargetHealthSync>();
    for (size_t i = 0; i < gang->gangsters.size() && i < g.shooting.gangHealthRows.size(); ++i) {
        GameObject* row = g.shooting.gangHealthRows[i];
        auto* target = gang->gangsters[i].body->AddComponent<TargetHit>();
        target->health = gang->gangsters[i].body->GetComponent<NavMeshManager>()->health_01;
        target->Health = row->Child(1)->GetComponent<Text>();
        target->Health->text = std::to_string(int(target->health));
        row->SetActive(true);
        sync->targets.push_back(gang->gangsters[i].body);
    }
    for (GameObject* control : {g.shooting.fire, g.shooting.pistol})
        if (EventTrigger* t = TriggerOn(control))
            uibuild::BindEvent(t, EventTriggerType::PointerDown, sync, &TargetHealthSync::Refresh);
}

void Gunmen(GameplayRefs& g) {
    for (GameplayVehicleRefs& v : g.vehicles) {
        if (!v.root) continue;
        auto* ai = v.root->AddComponent<playerAI>();
        ai->nav = v.root->GetComponent<NavAgent>();
        ai->cam = v.aimCamera ? v.aimCamera->GetComponent<Camera>() : nullptr;
        ai->Game_Manager = g.gameManager;
        ai->Particles = v.particles;
        ai->mGun = v.gunFire;
    }
    // The fire button shoots with the gunman of the level's van.
    GameObject* van = g.vehicles[TraitsOfLevel(g.level).vehicle].root;
    auto* ai = van ? van->GetComponent<playerAI>() : nullptr;
    if (ai) BindHold(g.shooting.fire, ai, &playerAI::Shooting, Value(0), Value(1));
    if (TraitsOfLevel(g.level).gunfight) Sidearm(g, van);
}

void FirstPerson(GameplayRefs& g) {
    GameObject* fp = g.shooting.fpPlayer;
    if (!fp) return;
    fp->AddComponent<FPSPlayer>();
    fp->AddComponent<InputControl>();
    // The gun mount: the aimed gun and its camera mount turn with "Horizontal" inside their heading window.
    // Its start fixes CharacterCam, which has its anchor (the on-foot orbit rig) from the scene's build.
    auto* mount = fp->AddComponent<FPController>();
    mount->game_manager = g.gameManager;
    mount->FPGun = g.shooting.gunPoint;
    mount->GunCamPos = g.shooting.gunCamPos;
    // Seated in the van: it looks and shoots, the sights narrowing the aiming camera; it does not walk.
    fp->AddComponent<FPSMouseLook>();
    auto* weapon = fp->AddComponent<FPSWeapon>();
    GameObject* aim = g.vehicles[1].aimCamera;
    weapon->camera = aim ? aim->GetComponent<Camera>() : nullptr;
    if (weapon->camera) weapon->normalFov = weapon->camera->fieldOfView;
}

void AttachDriving(GameplayRefs& g) {
    PointerDragPicker::Install(*g.scene);
    CarControls(g);
    Gangsters(g);
    Gunmen(g);
    FirstPerson(g);
}

const bool kHooked = (GameplayHooks::Add(AttachDriving), true);

} // namespace
} // namespace cv
