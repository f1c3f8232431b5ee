/*
 * Each frame reads the player's input once and drives the firing cooldown, the muzzle flash and
 * the camera zoom from it.
 */
#include "kits/firstperson/FPSWeapon.h"

#include "engine/camera/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "kits/firstperson/FPSPlayer.h"

namespace cv {

void FPSWeapon::Update() {
    FPSPlayer* player = gameObject()->GetComponent<FPSPlayer>();
    if (!player) return;
    FirstPersonInputs in = player->Inputs();
    float dt = Time::DeltaTime();
    // Stops at exactly 0, which the equality test below relies on.
    cooldown_ = cooldown_ > dt ? cooldown_ - dt : 0;
    if (in.fireHold && cooldown_ == 0 && dt > 0) {
        // At most one round per frame: with a 0.15 s interval and 0.1 s frames, rounds come every
        // 0.2 s.
        ++rounds_;
        cooldown_ = fireInterval;
    }
    if (muzzleFlash && muzzleFlash->ActiveSelf() != in.fireHold) muzzleFlash->SetActive(in.fireHold);
    zoomed_ = in.zoomHold;
    if (camera) {
        float goal = zoomed_ ? zoomFov : normalFov;
        // The clamp prevents overshoot on long frames. From 60 toward 30 with dt 0.025, the share
        // is 0.2 and the result 54.
        camera->fieldOfView += (goal - camera->fieldOfView) * Clamp01(zoomSpeed * dt);
    }
}

CV_REGISTER_CLASS(FPSWeapon) {
    r.Field("fireInterval", &FPSWeapon::fireInterval).Field("camera", &FPSWeapon::camera);
    r.Field("muzzleFlash", &FPSWeapon::muzzleFlash);
    r.Field("normalFov", &FPSWeapon::normalFov).Field("zoomFov", &FPSWeapon::zoomFov);
    r.Getter("roundsFired", [](FPSWeapon& w) { return w.RoundsFired(); });
    r.Getter("zoomed", [](FPSWeapon& w) { return w.Zoomed(); });
}

} // namespace cv
