/*
 * Turns control events into inputs for the VehicleController of the van that GamePlay names. Start
 * looks the van up and engages the first gear; from then on Update feeds steering each frame,
 * while throttle, gear and hand brake act when their operations are called. The flags are the
 * shared state: the selected direction decides the sign of the throttle, and the hand-brake lock
 * silences the momentary hand brake. Writes to the vehicle are skipped while no controller has
 * been found.
 */
#include "game/driving/PlayerController.h"

#include "engine/core/Format.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Registry.h"
#include "engine/input/Input.h"
#include "game/mission/BrakeLights.h"
#include "game/mission/GamePlay.h"
#include "game/mission/ObjectLinks.h"
#include "kits/steeringwheel/SteeringWheel.h"
#include "kits/vehicle/VehicleController.h"

namespace cv {

// Resolves the van, its controller and its brake lights as one chain; a missing link leaves what
// depends on it null, which the other methods accept.
void PlayerController::ReadVehicle() {
    GamePlay* gp = game_play ? game_play->GetComponent<GamePlay>() : nullptr;
    vehicle = gp ? gp->Van : nullptr;
    vc = vehicle ? vehicle->GetComponent<VehicleController>() : nullptr;
    bl = vehicle ? vehicle->GetComponent<BrakeLights>() : nullptr;
}

void PlayerController::Start() {
    flag2 = false;
    flag = true;
    flag1 = true;
    ReadVehicle();
    // With flag1 just set to true, this call selects forward and leaves flag1 false, so the next
    // GearBox selects reverse.
    GearBox();
}

void PlayerController::Update() {
    if (Prefs::GetInt("steer", 0) == 0) {
        // With no controller yet, this frame only looks one up; steering by the wheel begins on
        // the next.
        if (!vc) {
            GamePlay* gp = game_play ? game_play->GetComponent<GamePlay>() : nullptr;
            vehicle = gp ? gp->Van : nullptr;
            vc = vehicle ? vehicle->GetComponent<VehicleController>() : nullptr;
        } else if (auto* wheel = Steer ? Steer->GetComponent<SteeringWheel>() : nullptr) {
            vc->SetSteer(wheel->GetClampedValue());
        }
    }
    if (Prefs::GetInt("steer", 0) == 2 && vc) vc->SetSteer(Input::Acceleration().x);
}

void PlayerController::SteerControls(int val) {
    if (vc) vc->SetSteer(float(val));
    Log::Info("val value " + Str(val));
}

void PlayerController::throttleInput(int val) {
    if (!vc) return;
    // Both brakes are released before the throttle goes on. In reverse the sign flips, so a val of
    // 1 arrives as -1.
    vc->SetBrake(0);
    vc->SetHandbrake(0);
    vc->SetThrottle(float(flag ? val : -val));
}

GameObject* PlayerController::BrakeLightObject() const {
    return bl ? bl->BrakeLight : nullptr;
}

void PlayerController::HandBrake(int val) {
    // While the lock is on, pressing or releasing the momentary brake must not change it.
    if (flag2) return;
    if (vc) vc->SetHandbrake(float(val));
    if (GameObject* light = BrakeLightObject()) {
        if (val != 0 && !light->ActiveSelf())
            light->SetActive(true);
        else if (val == 0 && light->ActiveSelf())
            light->SetActive(false);
    }
    Log::Info("HandBrake " + Str(flag));
}

void PlayerController::SetHandBrake(bool nflag) {
    flag2 = nflag;
    if (vc) {
        vc->SetBrake(nflag ? 1.0f : 0.0f);
        vc->SetHandbrake(nflag ? 1.0f : 0.0f);
    }
    // Button 0 shows while the brake is unlocked, button 1 while it is locked.
    Show(HandBrakeBtn[0], !nflag);
    Show(HandBrakeBtn[1], nflag);
}

void PlayerController::ShowGear(bool forward) {
    if (!Gear) return;
    Show(Gear->Child(0), forward);
    Show(Gear->Child(1), !forward);
}

void PlayerController::GearBox() {
    flag = flag1;
    flag1 = !flag1;
    ShowGear(flag);
}

void PlayerController::GearOption(bool n_flag) {
    flag = n_flag;
    ShowGear(n_flag);
    Log::Info("Flags " + Str(flag) + " N_Flag " + Str(n_flag));
}

CV_REGISTER_CLASS(PlayerController) {
    r.Field("vc", &PlayerController::vc).Field("bl", &PlayerController::bl);
    r.Field("Steer", &PlayerController::Steer).Field("Gear", &PlayerController::Gear);
    r.Field("flag", &PlayerController::flag).Field("flag1", &PlayerController::flag1);
    r.Field("flag2", &PlayerController::flag2).Field("HandBrakeBtn", &PlayerController::HandBrakeBtn);
    r.Field("vehicle", &PlayerController::vehicle).Field("game_play", &PlayerController::game_play);
    r.Op("SteerControls", &PlayerController::SteerControls)
        .Op("throttleInput", &PlayerController::throttleInput);
    r.Op("HandBrake", &PlayerController::HandBrake).Op("SetHandBrake", &PlayerController::SetHandBrake);
    r.Op("GearBox", &PlayerController::GearBox).Op("GearOption", &PlayerController::GearOption);
    r.Op("VehcileChanged", &PlayerController::VehcileChanged);
}

} // namespace cv
