#include "kits/vehicle/VehicleCameraController.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/Time.h"

namespace cv {

namespace {
// Frame-rate independent share of the way to go this frame.
float Approach(float damping, float dt) {
    return 1.0f - std::exp(-std::max(damping, 0.0f) * dt);
}

float DeltaAngle(float from, float to) {
    float d = std::fmod(to - from, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    if (d < -180.0f) d += 360.0f;
    return d;
}
} // namespace

void VehicleCameraController::FixedCam() {
    mode_ = Mode::Fixed;
}

void VehicleCameraController::SmoothCam() {
    if (mode_ != Mode::Smooth) snap_ = true;
    mode_ = Mode::Smooth;
    distance = 7.0f;
    height = 3.0f;
}

// Shown again after a while: start right behind the target instead of sweeping in from the old place.
void VehicleCameraController::OnEnable() {
    snap_ = true;
}

void VehicleCameraController::LateUpdate() {
    if (mode_ == Mode::Fixed) {
        if (anchor)
            transform().SetPositionAndRotation(anchor->transform().Position(),
                                               anchor->transform().Rotation());
        return;
    }
    Follow(Time::DeltaTime());
}

void VehicleCameraController::Follow(float dt) {
    if (!target) return;
    if (target != followed_) snap_ = true;
    followed_ = target;
    const Transform& t = target->transform();
    Vec3 tp = t.Position();
    Vec3 f = t.Forward();
    f.y = 0;
    // Looking straight up or down: keep the last heading.
    float wantedYaw = f.LengthSq() > 1e-6f ? std::atan2(f.x, f.z) * kRad2Deg : yaw_;
    float wantedY = tp.y + height;
    if (snap_) {
        yaw_ = wantedYaw;
        y_ = wantedY;
        snap_ = false;
    } else {
        yaw_ += DeltaAngle(yaw_, wantedYaw) * Approach(rotationDamping, dt);
        y_ += (wantedY - y_) * Approach(heightDamping, dt);
    }
    Vec3 back = Quat::AngleAxis(yaw_, Vec3::Up()) * Vec3::Forward();
    Vec3 pos = tp - back * distance;
    pos.y = y_;
    Vec3 look = tp + Vec3::Up() * lookHeight - pos;
    transform().SetPositionAndRotation(pos, Quat::LookRotation(look));
}

CV_REGISTER_CLASS(VehicleCameraController) {
    // After the scripts that move what it follows.
    r.Priority(100);
    r.Field("target", &VehicleCameraController::target);
    r.Field("anchor", &VehicleCameraController::anchor);
    r.Field("distance", &VehicleCameraController::distance);
    r.Field("height", &VehicleCameraController::height);
    r.Op("FixedCam", &VehicleCameraController::FixedCam);
    r.Op("SmoothCam", &VehicleCameraController::SmoothCam);
    r.Op("SetTarget", &VehicleCameraController::SetTarget);
    r.Op("SetAnchor", &VehicleCameraController::SetAnchor);
    r.Getter("mode", [](VehicleCameraController& c) { return c.ModeName(); });
}

} // namespace cv
