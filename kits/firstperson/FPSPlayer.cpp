/*
 * Passes on the input of a source component on the same object, or default inputs during a
 * restart. Awake records the pose that Restart returns to, and a scheduled callback ends the
 * pause.
 */
#include "kits/firstperson/FPSPlayer.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"

namespace cv {

FirstPersonInputs FPSPlayer::Inputs() const {
    if (restarting) return {};
    // The first active and enabled source in component order wins; later ones are not read.
    for (auto& c : gameObject()->Components())
        if (auto* src = dynamic_cast<const FirstPersonInputSource*>(c.get()); src && c->IsActiveAndEnabled())
            return src->ReadFirstPersonInputs();
    return {};
}

void FPSPlayer::Awake() {
    startPosition_ = transform().Position();
    startRotation_ = transform().Rotation();
}

void FPSPlayer::Restart() {
    restarting = true;
    transform().SetPositionAndRotation(startPosition_, startRotation_);
    if (Engine* e = Engine::Current()) e->Sched().Delay(this, restartSeconds, [this] { restarting = false; });
}

CV_REGISTER_CLASS(FPSPlayer) {
    r.Field("restarting", &FPSPlayer::restarting).Field("restartSeconds", &FPSPlayer::restartSeconds);
    r.Op("Restart", &FPSPlayer::Restart);
}

} // namespace cv
