/*
 * Splits look input, read through the FPSPlayer on the same object, between two transforms: the
 * player's own takes the heading and the view takes the pitch.
 */
#include "kits/firstperson/FPSMouseLook.h"

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "kits/firstperson/FPSPlayer.h"

namespace cv {

void FPSMouseLook::Update() {
    FPSPlayer* player = gameObject()->GetComponent<FPSPlayer>();
    if (!player) return;
    FirstPersonInputs in = player->Inputs();
    if (in.lookX != 0) transform().Rotate(Vec3::Up(), in.lookX * sensitivity, Space::World);
    if (in.lookY != 0 && view) {
        // Pushing the look up raises the view, which is a negative pitch about x.
        pitch_ = Clamp(pitch_ - in.lookY * sensitivity, minPitch, maxPitch);
        // The accumulated pitch is written as the whole local rotation, so any local yaw or roll
        // on the view is overwritten with 0.
        view->transform().SetLocalRotation(Quat::Euler(pitch_, 0, 0));
    }
}

CV_REGISTER_CLASS(FPSMouseLook) {
    r.Field("view", &FPSMouseLook::view).Field("sensitivity", &FPSMouseLook::sensitivity);
    r.Field("minPitch", &FPSMouseLook::minPitch).Field("maxPitch", &FPSMouseLook::maxPitch);
    r.Getter("pitch", [](FPSMouseLook& l) { return l.Pitch(); });
}

} // namespace cv
