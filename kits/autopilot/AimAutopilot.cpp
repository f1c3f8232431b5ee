#include "kits/autopilot/AimAutopilot.h"

#include <algorithm>
#include <cmath>

namespace cv {

namespace {
Vec3 Flat(Vec3 v) {
    return {v.x, 0, v.z};
}
float ElevationDeg(Vec3 unit) {
    return std::asin(std::clamp(unit.y, -1.0f, 1.0f)) * kRad2Deg;
}
// Degrees from a to b about the up axis; positive when b is to the right of a.
float HeadingDeg(Vec3 a, Vec3 b) {
    return std::atan2(Cross(a, b).y, Dot(a, b)) * kRad2Deg;
}
} // namespace

float AimAutopilot::ErrorDeg(const Quat& aim, Vec3 from, Vec3 target) {
    Vec3 f = (aim * Vec3::Forward()).Normalized(), t = (target - from).Normalized();
    return std::acos(std::clamp(Dot(f, t), -1.0f, 1.0f)) * kRad2Deg;
}

Vec2 AimAutopilot::Input(const Quat& aim, Vec3 from, Vec3 target) {
    const AimSettings& k = settings_;
    Vec3 f = (aim * Vec3::Forward()).Normalized(), t = (target - from).Normalized();
    if (t.LengthSq() < 0.5f || f.LengthSq() < 0.5f) return {};
    // How one degree about each axis moves the aim from here, measured rather than assumed, so the answer
    // holds whichever way the aim faces.
    Vec3 yawed = Quat::AngleAxis(1.0f, Vec3::Up()) * f;
    Vec3 pitched = Quat::AngleAxis(1.0f, Vec3::Right()) * f;
    float pitchRate = ElevationDeg(pitched.Normalized()) - ElevationDeg(f);
    float tiltError = ElevationDeg(t) - ElevationDeg(f);
    bool canTilt = std::fabs(pitchRate) > k.minPitchRate;
    if (!canTilt && std::fabs(tiltError) > k.retiltDeg) swinging_ = true;
    if (std::fabs(tiltError) < 0.5f * k.retiltDeg) swinging_ = false;

    Vec2 in;
    Vec3 flatF = Flat(f), flatT = Flat(t);
    if (flatF.Length() > 1e-3f && flatT.Length() > 1e-3f) {
        // Swinging: toward the forward axis on the target's side, where a drag tilts the aim most.
        Vec3 heading = swinging_ ? Vec3{0, 0, flatT.z >= 0 ? 1.0f : -1.0f} : flatT;
        float rate = HeadingDeg(flatF, Flat(yawed));
        if (std::fabs(rate) > 0.1f) {
            float turn = std::clamp(k.gain * HeadingDeg(flatF, heading) / rate, -k.maxStepDeg, k.maxStepDeg);
            in.x = turn / k.yawDegPerUnit;
        }
    }
    if (canTilt) {
        float tilt = std::clamp(k.gain * tiltError / pitchRate, -k.maxStepDeg, k.maxStepDeg);
        in.y = tilt / k.pitchDegPerUnit;
    }
    return in;
}

} // namespace cv
