#include "game/mission/StopVehicles.h"

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/physics/Collider.h"
#include "kits/pathmover/PathFollower.h"

namespace cv {

bool StopVehicles::StopsTraffic(const GameObject& body) {
    return body.CompareTag("Player") || body.CompareTag("traffic");
}

void StopVehicles::OnTriggerEnter(Collider& other) {
    if (sp && StopsTraffic(*other.gameObject())) sp->Pause(0);
}

void StopVehicles::OnTriggerExit(Collider& other) {
    if (sp && StopsTraffic(*other.gameObject())) sp->Resume();
}

CV_REGISTER_CLASS(StopVehicles) {
    r.Field("sp", &StopVehicles::sp);
}

} // namespace cv
