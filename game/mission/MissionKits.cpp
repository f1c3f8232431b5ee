/*
 * Wraps single calls on bodies, the vehicle camera, the minimap and its markers. Each function
 * looks its component up on the given object at the time of the call and keeps no state of its
 * own.
 */
#include "game/mission/MissionKits.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Rigidbody.h"
#include "kits/minimap/Minimap.h"
#include "kits/minimap/MinimapMarker.h"
#include "kits/vehicle/VehicleCameraController.h"

namespace cv::kits {

void PlaceBody(GameObject* go, Vec3 position) {
    if (!go) return;
    go->transform().SetPosition(position);
    // Without this the body would carry its old motion to the new place; an object without a body
    // is still moved.
    if (auto* rb = go->GetComponent<Rigidbody>()) rb->ResetMotion();
}

void SetKinematic(GameObject* go, bool kinematic) {
    if (auto* rb = go ? go->GetComponent<Rigidbody>() : nullptr) rb->SetKinematic(kinematic);
}

void SetCameraTarget(GameObject* camera, GameObject* target) {
    if (auto* c = camera ? camera->GetComponent<VehicleCameraController>() : nullptr) c->SetTarget(target);
}

void FixedCamera(GameObject* camera, GameObject* anchor) {
    if (auto* c = camera ? camera->GetComponent<VehicleCameraController>() : nullptr) {
        // The anchor is set before the mode, so the fixed view starts from the new one.
        c->SetAnchor(anchor);
        c->FixedCam();
    }
}

void SmoothCamera(GameObject* camera) {
    // Changes the mode only; the target comes from SetCameraTarget.
    if (auto* c = camera ? camera->GetComponent<VehicleCameraController>() : nullptr) c->SmoothCam();
}

void SetMapTarget(GameObject* map, GameObject* target) {
    if (auto* m = map ? map->GetComponent<Minimap>() : nullptr) m->SetFollowTarget(target);
}

void HideMapMarker(GameObject* spot) {
    if (auto* m = spot ? spot->GetComponent<MinimapMarker>() : nullptr) m->Hide();
}

} // namespace cv::kits
