#include "kits/vehicle/VehicleCameraController.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RaycastHit.h"
#include "kits/vehicle/VehicleController.h"

namespace cv {

namespace {
// Frame-rate independent share of the way to go this frame.
float Approach(float damping, float dt) {
    return 1.0f - std::exp(-std::max(damping, 0.0f) * dt);
}

constexpr float kMinReach = 0.1f;
constexpr int kMaxSkips = 8;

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

VehicleCameraController::Framing VehicleCameraController::FramingOf(const GameObject& t) const {
    Framing f;
    f.look = f.pivot = Vec3::Up() * lookHeight;
    auto* vc = t.GetComponent<VehicleController>();
    if (!vc) return f;
    Vec3 centre, size;
    vc->ChassisBox(centre, size);
    f.back = size.z * 0.5f - centre.z;
    f.top = centre.y + size.y * 0.5f;
    f.pivot = {centre.x, f.top, centre.z};
    f.look = f.pivot + Vec3::Forward() * lookAhead;
    return f;
}

void VehicleCameraController::Follow(float dt) {
    if (!target) return;
    if (target != followed_) snap_ = true;
    followed_ = target;
    bool snapped = snap_;
    const Transform& t = target->transform();
    Vec3 tp = t.Position();
    Vec3 f = t.Forward();
    f.y = 0;
    // Looking straight up or down: keep the last heading.
    float wantedYaw = f.LengthSq() > 1e-6f ? std::atan2(f.x, f.z) * kRad2Deg : yaw_;
    Framing frame = FramingOf(*target);
    float wantedY = tp.y + frame.top + height;
    if (snap_) {
        yaw_ = wantedYaw;
        y_ = wantedY;
        snap_ = false;
    } else {
        yaw_ += DeltaAngle(yaw_, wantedYaw) * Approach(rotationDamping, dt);
        y_ += (wantedY - y_) * Approach(heightDamping, dt);
    }
    // The framing follows the lagging heading, not the target's own, so the view swings round smoothly.
    Quat heading = Quat::AngleAxis(yaw_, Vec3::Up());
    Vec3 back = heading * Vec3::Forward();
    Vec3 pos = tp - back * (distance + frame.back);
    pos.y = y_;
    Vec3 pivot = tp + heading * frame.pivot;
    Vec3 toCam = pos - pivot;
    float full = toCam.Length();
    if (full > 1e-4f) {
        // As a share of the way, so a change of distance or height alone moves it at once.
        float clear = std::min(1.0f, ClearReach(pivot, pos) / full);
        // In at once, so no frame shows the inside of a wall; out again gently.
        if (snapped || reach_ < 0 || clear < reach_)
            reach_ = clear;
        else
            reach_ += (clear - reach_) * Approach(returnDamping, dt);
        pos = pivot + toCam * reach_;
    }
    Vec3 look = tp + heading * frame.look - pos;
    transform().SetPositionAndRotation(pos, Quat::LookRotation(look));
}

float VehicleCameraController::ClearReach(Vec3 pivot, Vec3 wanted) const {
    Vec3 ray = wanted - pivot;
    float full = ray.Length();
    Vec3 dir = ray / full;
    float travelled = 0;
    for (int i = 0; i < kMaxSkips && travelled < full; ++i) {
        RaycastHit hit;
        if (!Physics::Raycast(pivot + dir * travelled, dir, full - travelled, hit)) break;
        float at = travelled + hit.distance;
        // Only fixed colliders (buildings, traffic) stop it. Bodies let it by: the target's own, and the
        // parked van the character walks away from, which would pull it into the character's back.
        bool passes = hit.rigidbody || hit.gameObject->transform().IsChildOf(&target->transform());
        if (!passes) {
            // Back along the ray until the wall's plane is the clearance away, so a wall met at a slant does
            // not reach the near plane either (up to four times the clearance).
            float facing = std::max(0.25f, -Dot(dir, hit.normal));
            return std::max(kMinReach, at - wallClearance / facing);
        }
        // Look on from just inside it (a ray starting inside a collider does not meet it).
        travelled = at + 0.01f;
    }
    return full;
}

CV_REGISTER_CLASS(VehicleCameraController) {
    // After the scripts that move what it follows.
    r.Priority(100);
    r.Field("target", &VehicleCameraController::target);
    r.Field("anchor", &VehicleCameraController::anchor);
    r.Field("distance", &VehicleCameraController::distance);
    r.Field("height", &VehicleCameraController::height);
    r.Field("wallClearance", &VehicleCameraController::wallClearance);
    r.Field("lookAhead", &VehicleCameraController::lookAhead);
    r.Op("FixedCam", &VehicleCameraController::FixedCam);
    r.Op("SmoothCam", &VehicleCameraController::SmoothCam);
    r.Op("SetTarget", &VehicleCameraController::SetTarget);
    r.Op("SetAnchor", &VehicleCameraController::SetAnchor);
    r.Getter("mode", [](VehicleCameraController& c) { return c.ModeName(); });
}

} // namespace cv
