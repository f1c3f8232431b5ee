/*
 * Pauses and resumes a car's path follower as tagged bodies enter and leave its trigger zone.
 * Awake narrows what the trigger reports, and both handlers check the tag again through
 * StopsTraffic.
 */
#include "game/mission/StopVehicles.h"

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/physics/Collider.h"
#include "kits/pathmover/PathFollower.h"

namespace cv {

namespace {
const std::string kPlayer = "Player", kTraffic = "traffic";
} // namespace

// Keep these tags in step with the list given to SetReportedTags in Awake, or the two filters
// disagree.
bool StopVehicles::StopsTraffic(const GameObject& body) {
    return body.CompareTag(kPlayer) || body.CompareTag(kTraffic);
}

void StopVehicles::Awake() {
    // The zone's trigger tests only the bodies that can stop the car.
    for (Collider* c : gameObject()->GetComponents<Collider>())
        if (c->IsTrigger()) c->SetReportedTags({kPlayer, kTraffic});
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
