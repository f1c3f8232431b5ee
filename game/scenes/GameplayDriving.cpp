// Attaches the driving, combat and first-person scripts to the gameplay scene and binds the car and fire
// controls: the vehicle controls on the UI manager object, a gangster script on every gangster, a gunman on
// each van, the first-person input on the first-person player, and the scene's pointer-drag picker.
#include <optional>

#include "engine/camera/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/nav/NavAgent.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventTrigger.h"
#include "game/driving/InputControl.h"
#include "game/driving/NavMeshManager.h"
#include "game/driving/PlayerController.h"
#include "game/driving/playerAI.h"
#include "game/scenes/GameplayRefs.h"
#include "game/scenes/content/WorldContent.h"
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
void BindHold(GameObject* control, Component* target, const char* op, Value down, Value up) {
    if (EventTrigger* t = TriggerOn(control)) {
        t->AddBinding(EventTriggerType::PointerDown, target, op, {down});
        t->AddBinding(EventTriggerType::PointerUp, target, op, {up});
    }
}

void BindClick(GameObject* control, Component* target, const char* op, std::optional<Value> arg = {}) {
    auto* b = control ? control->GetComponent<Button>() : nullptr;
    if (!b) return;
    if (arg)
        b->AddClick(target, op, *arg);
    else
        b->AddClick(target, op);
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

    BindHold(car.gas, pc, "throttleInput", Value(1), Value(0));
    // The brake pedal holds the brakes with the brake light on while pressed.
    BindHold(car.brake, pc, "HandBrake", Value(1), Value(0));
    BindHold(car.left, pc, "SteerControls", Value(-1), Value(0));
    BindHold(car.right, pc, "SteerControls", Value(1), Value(0));
    BindClick(car.handBrakeLock, pc, "SetHandBrake", Value(true));
    BindClick(car.handBrakeRelease, pc, "SetHandBrake", Value(false));
    BindClick(car.gear, pc, "GearBox");
}

void Gangsters(GameplayRefs& g) {
    const GameplayVehicleRefs& van = g.vehicles[content::WorldContent::VehicleForLevel(g.level)];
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
    GameObject* van = g.vehicles[content::WorldContent::VehicleForLevel(g.level)].root;
    if (auto* ai = van ? van->GetComponent<playerAI>() : nullptr)
        BindHold(g.shooting.fire, ai, "Shooting", Value(0), Value(1));
}

void FirstPerson(GameplayRefs& g) {
    GameObject* fp = g.shooting.fpPlayer;
    if (!fp) return;
    fp->AddComponent<FPSPlayer>();
    fp->AddComponent<InputControl>();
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
