/*
 * Empties the parking bar at the start and logs which kind of tagged spot the object's trigger
 * touches. It changes no game state beyond the bar's fill.
 */
#include "game/mission/Trigger.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/physics/Collider.h"
#include "engine/ui/Image.h"

namespace cv {

void Trigger::Start() {
    // The fill image is expected on the bar's first child; without a bar or an Image there,
    // nothing happens.
    GameObject* bar = parkbar ? parkbar->Child(0) : nullptr;
    if (Image* fill = bar ? bar->GetComponent<Image>() : nullptr) fill->SetFillAmount(0);
}

void Trigger::OnTriggerEnter(Collider& other) {
    GameObject* spot = other.gameObject();
    // Entering is logged for these two tags only; the gang and anim tags appear only while
    // staying.
    if (spot->CompareTag("park") || spot->CompareTag("drop")) Log::Info("On ENter");
}

void Trigger::OnTriggerStay(Collider& other) {
    GameObject* spot = other.gameObject();
    // At most one branch runs per call, and other tags log nothing.
    if (spot->CompareTag("park")) {
        Log::Info("Collider name " + spot->Name());
        Log::Info("pick");
    } else if (spot->CompareTag("drop")) {
        Log::Info("Drop");
    } else if (spot->CompareTag("gang")) {
        Log::Info("Gange");
    } else if (spot->CompareTag("anim1")) {
        Log::Info("Anim1");
    } else if (spot->CompareTag("anim2")) {
        Log::Info("Anim2");
    }
}

CV_REGISTER_CLASS(Trigger) {
    r.Field("game_manager", &Trigger::game_manager).Field("parkbar", &Trigger::parkbar);
}

} // namespace cv
