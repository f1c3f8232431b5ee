/*
 * Runs a level from the choice of van to the result screen. Start takes the level number from the
 * mission bridge, picks and places the van, and opens the first stage; each later call of
 * NextLevelParking closes one stage and opens the next until none is left. Within a stage,
 * PlayerActivate moves control from the van to the character on foot and CarTriggersActivate
 * brings in the van's triggers. Stages are read by child position: 0 the parking place, 1 the part
 * on foot, 2 the van triggers. Camera, map and screen changes go through the kits functions and
 * UIManager.
 */
#include "game/mission/GamePlay.h"

#include "engine/core/Format.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/input/Input.h"
#include "engine/nav/NavAgent.h"
#include "game/mission/LevelTraits.h"
#include "game/mission/MissionBridge.h"
#include "game/mission/MissionKits.h"
#include "game/mission/ObjectLinks.h"
#include "game/mission/UIManager.h"
#include "kits/vehicle/VehicleController.h"

namespace cv {

GameObject* GamePlay::LevelObject() const {
    return ChildOf(Levels, level_index);
}
GameObject* GamePlay::CurrentStage() const {
    return ChildOf(LevelObject(), c_level);
}
GameObject* GamePlay::GangsterObject() const {
    return ChildOf(Gangsters, level_index);
}
// Looks the component up on each call and gives null when the object or the component is missing,
// so callers test the result.
UIManager* GamePlay::Screens() const {
    return UI_Manager ? UI_Manager->GetComponent<UIManager>() : nullptr;
}

void GamePlay::Start() {
    gang_flag = false;
    Log::Info("Start of " + std::to_string(mission::LevelIndex()));
    level_index = mission::LevelIndex();
    // NextLevelParking adds one before it looks at the stage, so starting from -1 opens stage 0.
    c_level = -1;
    // These three depend on each other in this order: the level gives the vehicle number, the
    // number gives the van, and the first stage opens with the van already in place.
    SetVehicleIndex();
    SetVehicle();
    NextLevelParking();
}

void GamePlay::SetVehicleIndex() {
    Log::Info("Level Slection " + std::to_string(level_index));
    Vehicle_index = TraitsOfLevel(level_index).vehicle;
}

void GamePlay::SetVehicle() {
    if (Vehicles) {
        for (int i = 0; i < Vehicles->ChildCount(); ++i) {
            GameObject* v = Vehicles->Child(i);
            // Only the child at Vehicle_index stays active. If no child has that number, all are
            // hidden and Van keeps its earlier value.
            if (i == Vehicle_index) {
                v->SetActive(true);
                Van = v;
                if (GameObject* spawn = ChildOf(Spawnpoint, 0))
                    kits::PlaceBody(v, spawn->transform().Position());
                kits::SetCameraTarget(MainCam, v);
            } else {
                v->SetActive(false);
            }
        }
    }
    // Starts again with two empty slots so that no view of an earlier van remains. Slot 0 takes
    // the child tagged FrontCam and slot 1 the one tagged SideCam; a slot stays null when the van
    // has no such child.
    CamTarget.assign(2, nullptr);
    if (Van)
        for (int i = 0; i < Van->ChildCount(); ++i) {
            GameObject* c = Van->Child(i);
            if (c->CompareTag("FrontCam")) CamTarget[0] = c;
            if (c->CompareTag("SideCam")) CamTarget[1] = c;
        }
    kits::SetMapTarget(ChildOf(Minimap, 0), Van);
}

// Moves to the next stage, or ends the level when there is none. Called once from Start and then
// once for each finished stage, since every call counts as a step.
void GamePlay::NextLevelParking() {
    c_level += 1;
    GameObject* level = LevelObject();
    if (!level) return;
    UIManager* ui = Screens();
    // With three stages the last valid number is 2, so the call that reaches 3 hides the level and
    // shows a result screen. A level without stages ends on the first call.
    if (c_level > level->ChildCount() - 1) {
        level->SetActive(false);
        if (ui) {
            // The level's traits, not its number, decide between the screen for one level and the
            // one for the whole game.
            if (TraitsOfLevel(level_index).lastLevel)
                ui->AllLevelComplete();
            else
                ui->LevelComplete();
        }
        Log::Info("Game Completed");
        return;
    }
    for (int s = 0; s < level->ChildCount(); ++s) {
        GameObject* stage = level->Child(s);
        if (s == c_level) {
            level->SetActive(true);
            stage->SetActive(true);
            // Child 0 of the part on foot marks where the character begins. The character is moved
            // there now, before PlayerActivate shows it.
            if (GameObject* start = ChildOf(ChildOf(stage, 1), 0); start && Third_person)
                kits::PlaceBody(Third_person, start->transform().Position());
            Show(CharacterCam, false);
            LevelTarget = stage;
        }
        // Only the stage just left is hidden; stages further on are not touched and keep the state
        // the scene gave them.
        if (s == c_level - 1) stage->SetActive(false);
    }
    // The gang's group appears from the second stage on. It is the outer object only:
    // GangstersTriggers reveals the part inside it.
    if (c_level >= 1) Show(GangsterObject(), true);
    if (ui) ui->ActivateCarControls();
}

// Hands over from driving to walking: parks the van, shows the character with its camera and the
// stage's part on foot, and changes the on-screen controls to match.
void GamePlay::PlayerActivate() {
    GameObject* stage = CurrentStage();
    GameObject* park = ChildOf(stage, 0);
    kits::HideMapMarker(park);
    // A kinematic body is not moved by forces, so the van stays put while the player is away from
    // it.
    kits::SetKinematic(Van, true);
    Show(Third_person, true);
    kits::SetCameraTarget(CharacterCam, Third_person);
    Show(park, false);
    GameObject* onFoot = ChildOf(stage, 1);
    Show(onFoot, true);
    Show(ChildOf(onFoot, 1), true);
    Show(CharacterCam, true);
    if (UIManager* ui = Screens()) ui->ActivateCharacterControls();
}

// Ends the part on foot and brings in the van's triggers. It changes only the stage's objects; the
// van, cameras and controls stay as they are.
void GamePlay::CarTriggersActivate() {
    GameObject* stage = CurrentStage();
    Show(ChildOf(stage, 1), false);
    Show(ChildOf(stage, 2), true);
}

void GamePlay::GangstersTriggers() {
    GameObject* g = GangsterObject();
    // Not every level has a gang, and a group may be empty; both cases end here.
    if (!g || g->ChildCount() == 0) return;
    GameObject* group = g->Child(1);
    Log::Info("Gansgters Child " + std::to_string(g->ChildCount()));
    Log::Info("Gangster Name " + (group ? group->Name() : std::string()));
    Show(group, true);
    // Only levels marked as a gunfight go further: the mission is given the van and the gang, the
    // shooting controls appear, and gang_flag records that the fight has begun. Start clears that
    // flag again.
    if (TraitsOfLevel(level_index).gunfight) {
        mission::SetGangObj(Van, group);
        UIManager* ui = Screens();
        if (ui) Show(ui->S_Control, true);
        if (ui) ui->ControlShiftiing();
        gang_flag = true;
    }
}

// Passes the van between the navigation agent and the player's driving. The body becomes kinematic
// before the agent is enabled and is released only after the agent is off, so physics and the
// agent do not move it at the same time. A van lacking either component just skips that step.
void GamePlay::SetVanOnAgent(bool onAgent) {
    if (!Van) return;
    if (onAgent) kits::SetKinematic(Van, true);
    if (auto* nav = Van->GetComponent<NavAgent>()) nav->SetEnabled(onAgent);
    if (auto* vc = Van->GetComponent<VehicleController>()) vc->SetEnabled(!onAgent);
    if (!onAgent) kits::SetKinematic(Van, false);
}

void GamePlay::ShootingControls() {
    // Each call flips the state, 0 to 1 and back, and the three objects are then shown or hidden
    // together by it.
    shift = shift == 0 ? 1 : 0;
    Show(joyStick, shift == 1);
    Show(ShootControls, shift == 1);
    Show(FPControl, shift == 1);
}

// First-person shooting takes the wheel from the player: the main camera goes off and the agent
// drives the van. DeActiveFPControlls undoes each of these steps.
void GamePlay::ActiveFPControlls() {
    Show(FPControl, true);
    Show(ShootControls, true);
    Show(MainCam, false);
    SetVanOnAgent(true);
}

void GamePlay::DeActiveFPControlls() {
    Show(FPControl, false);
    Show(ShootControls, false);
    Show(MainCam, true);
    SetVanOnAgent(false);
}

void GamePlay::Shooting(int i) {
    if (i == 0) {
        Show(Gun, true);
        Show(Shootingeffect, true);
    } else {
        // Anything but 0 ends the shot, with the gun and its effect staying visible for one more
        // second. The method is found by its name, so the string must match the registered one.
        Invoke("Disable", 1.0f);
    }
}

void GamePlay::Disable() {
    Show(Gun, false);
    Show(Shootingeffect, false);
}

void GamePlay::BlastCar(int num) {
    GameObject* g = GangsterObject();
    if (!g || g->ChildCount() == 0) return;
    // num picks a member of the level's group, and child 3 of that member is the object switched
    // on.
    Show(ChildOf(g->Child(num), 3), true);
}

// Puts the character back at the current stage's starting point, the same one NextLevelParking
// uses, without changing the stage.
void GamePlay::PlayerPosition() {
    GameObject* start = ChildOf(ChildOf(CurrentStage(), 1), 0);
    if (start && Third_person) kits::PlaceBody(Third_person, start->transform().Position());
}

void GamePlay::Get_Distance() {
    if (!gang || !Van) return;
    float d = Distance(gang->transform().LocalPosition(), Van->transform().LocalPosition());
    Log::Info("Distance to other: " + Str(d));
}

void GamePlay::OnPointerDrag() {
    Log::Info("On Mouse Drag");
    float dx = Input::GetAxis("Mouse X");
    float dy = Input::GetAxis("Mouse Y");
    if (!GunPoint) return;
    Transform& t = GunPoint->transform();
    // Turning about the gun point's own position changes its direction but not its place. A mouse
    // movement of 0.5 on both axes gives -10 about the up axis and then 10 about the right axis.
    t.RotateAround(t.Position(), Vec3::Up(), -20.0f * dx);
    t.RotateAround(t.Position(), Vec3::Right(), 20.0f * dy);
}

CV_REGISTER_CLASS(GamePlay) {
    // Chooses the van before anything that reads it starts.
    r.Priority(-100);
    // Fields and operations are registered under these strings, so renaming a member in the code
    // leaves its registered name as it is unless the string changes too.
    r.Field("Vehicles", &GamePlay::Vehicles)
        .Field("Van", &GamePlay::Van)
        .Field("Spawnpoint", &GamePlay::Spawnpoint);
    r.Field("FPControl", &GamePlay::FPControl).Field("GunPoint", &GamePlay::GunPoint);
    r.Field("Third_person", &GamePlay::Third_person).Field("DollarBag", &GamePlay::DollarBag);
    r.Field("Levels", &GamePlay::Levels).Field("MainCam", &GamePlay::MainCam);
    r.Field("CharacterCam", &GamePlay::CharacterCam).Field("Minimap", &GamePlay::Minimap);
    r.Field("Vehicle_index", &GamePlay::Vehicle_index).Field("level_index", &GamePlay::level_index);
    r.Field("c_level", &GamePlay::c_level).Field("child_index", &GamePlay::child_index);
    r.Field("shift", &GamePlay::shift)
        .Field("Gangsters", &GamePlay::Gangsters)
        .Field("gang", &GamePlay::gang);
    r.Field("ShootControls", &GamePlay::ShootControls).Field("joyStick", &GamePlay::joyStick);
    r.Field("Gun", &GamePlay::Gun).Field("Shootingeffect", &GamePlay::Shootingeffect);
    r.Field("CamTarget", &GamePlay::CamTarget).Field("UI_Manager", &GamePlay::UI_Manager);
    r.Field("LevelTarget", &GamePlay::LevelTarget).Field("gang_flag", &GamePlay::gang_flag);
    r.Op("SetVehicleIndex", &GamePlay::SetVehicleIndex).Op("SetVehicle", &GamePlay::SetVehicle);
    r.Op("NextLevelParking", &GamePlay::NextLevelParking).Op("PlayerActivate", &GamePlay::PlayerActivate);
    r.Op("CarTriggersActivate", &GamePlay::CarTriggersActivate);
    r.Op("GangstersTriggers", &GamePlay::GangstersTriggers).Op("GetTarget", &GamePlay::GetTarget);
    r.Op("ShootingControls", &GamePlay::ShootingControls)
        .Op("ActiveFPControlls", &GamePlay::ActiveFPControlls);
    r.Op("DeActiveFPControlls", &GamePlay::DeActiveFPControlls).Op("Shooting", &GamePlay::Shooting);
    r.Op("Disable", &GamePlay::Disable).Op("BlastCar", &GamePlay::BlastCar);
    r.Op("PlayerPosition", &GamePlay::PlayerPosition).Op("Get_Distance", &GamePlay::Get_Distance);
}

} // namespace cv
