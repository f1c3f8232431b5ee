/*
 * Samples the steering axis in the fixed tick and turns the gun and its camera mount in the frame
 * tick. Update picks one of two modes from the gun's heading: free turning inside the window, or a
 * gradual pull outside it, which runs only while the sampled axis is not zero. The closing ray
 * only writes to the log.
 */
#include "game/driving/FPController.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "game/mission/GamePlay.h"
#include "kits/vehicle/VehicleCameraController.h"

namespace cv {

void FPController::Start() {
    FPRotate();
}

// Reaches the character camera through the GamePlay component and switches it to its fixed mode; a
// missing link on the way leaves the camera as it is.
void FPController::FPRotate() {
    GamePlay* gp = game_manager ? game_manager->GetComponent<GamePlay>() : nullptr;
    GameObject* cam = gp ? gp->CharacterCam : nullptr;
    if (auto* follow = cam ? cam->GetComponent<VehicleCameraController>() : nullptr) follow->FixedCam();
}

void FPController::FixedUpdate() {
    h = Input::GetAxis("Horizontal");
}

void FPController::Update() {
    if (!FPGun) return;
    // This is the quaternion's y component, not an angle. For a pure yaw it is the sine of half
    // the heading, so 0.5 to 0.75 spans about 60 to 97 degrees.
    float y = FPGun->transform().Rotation().y;
    if (y > 0.5f && y < 0.75f) {
        float turn = Input::GetAxis("Horizontal");
        if (GunCamPos) GunCamPos->transform().Rotate(Vec3{0, turn, 0}, Space::Self);
        FPGun->transform().Rotate(Vec3{0, turn, 0}, Space::Self);
    } else {
        bool pull = false;
        Quat goal;
        if (y > 0.75f && h != 0) {
            h = 0.65f;
            goal = Quat::Euler(0, 0.65f, 0);
            pull = true;
        }
        if (y < 0.5f && h != 0) {
            h = 0.6f;
            goal = Quat::Euler(0, 0.6f, 0);
            pull = true;
        }
        if (pull) {
            // The frame time is the blend fraction: a frame of 0.02 s covers 2% of the remaining
            // turn.
            float t = Time::DeltaTime();
            FPGun->transform().SetRotation(Slerp(FPGun->transform().Rotation(), goal, t));
            if (GunCamPos)
                GunCamPos->transform().SetRotation(Slerp(GunCamPos->transform().Rotation(), goal, t));
        }
    }
    RaycastHit hit;
    if (Physics::Raycast(FPGun->transform().Position(), FPGun->transform().Forward(), range, hit) &&
        hit.gameObject && hit.gameObject->CompareTag("gang"))
        Log::Info("Game object name " + hit.gameObject->Name());
}

CV_REGISTER_CLASS(FPController) {
    r.Field("game_manager", &FPController::game_manager).Field("FPGun", &FPController::FPGun);
    r.Field("GunCamPos", &FPController::GunCamPos)
        .Field("h", &FPController::h)
        .Field("range", &FPController::range);
    r.Op("FPRotate", &FPController::FPRotate);
}

} // namespace cv
