#include "kits/autopilot/DriveAutopilot.h"

#include <algorithm>
#include <cmath>

#include "engine/nav/NavSystem.h"
#include "engine/physics/Physics.h"

namespace cv {

namespace {
Vec3 Flat(Vec3 v) {
    return {v.x, 0, v.z};
}
float FlatDistance(Vec3 a, Vec3 b) {
    return Flat(a - b).Length();
}
bool Finite(Vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
// Signed angle (radians) from a to b about the up axis; positive when b is to the right of a.
float SignedAngle(Vec3 a, Vec3 b) {
    return std::atan2(Cross(a, b).y, Dot(a, b));
}
} // namespace

void DriveAutopilot::SetPath(std::vector<Vec3> corners) {
    path_.clear();
    for (Vec3 c : corners)
        if (Finite(c) && (path_.empty() || FlatDistance(c, path_.back()) > 1e-3f)) path_.push_back(c);
    cum_.assign(path_.size(), 0);
    for (size_t i = 1; i < path_.size(); ++i)
        cum_[i] = cum_[i - 1] + FlatDistance(path_[i], path_[i - 1]);
    seg_ = 0;
    toGoal_ = cum_.empty() ? 0 : cum_.back();
    stuckFor_ = reverseLeft_ = lastSteer_ = blockedFor_ = 0;
    arrived_ = hasAim_ = false;
}

bool DriveAutopilot::Plan(NavSystem* nav, Vec3 from, Vec3 to) {
    if (nav && nav->Ready()) {
        NavPath p = nav->FindPath(from, to);
        if (p.found && !p.corners.empty()) {
            // The mesh path starts at the mesh point under the vehicle; drive from where it really is.
            p.corners.front() = from;
            SetPath(std::move(p.corners));
            return true;
        }
    }
    SetPath({from, to});
    return false;
}

Vec3 DriveAutopilot::PointAt(float s) const {
    if (path_.size() == 1 || s <= 0) return path_.front();
    if (s >= cum_.back()) return path_.back();
    size_t i = static_cast<size_t>(std::upper_bound(cum_.begin(), cum_.end(), s) - cum_.begin());
    i = std::clamp<size_t>(i, 1, path_.size() - 1);
    float len = cum_[i] - cum_[i - 1];
    float t = len > 1e-6f ? (s - cum_[i - 1]) / len : 0.0f;
    return Lerp(path_[i - 1], path_[i], t);
}

// Closest point of the path near the current segment; progress only moves forward a few segments at a time,
// so a path that doubles back is not skipped.
float DriveAutopilot::Project(Vec3 p) {
    if (path_.size() < 2) return 0;
    float best = 1e30f, bestS = cum_[seg_];
    size_t bestSeg = seg_;
    size_t last = std::min(path_.size() - 2, seg_ + 3);
    for (size_t i = seg_; i <= last; ++i) {
        Vec3 a = Flat(path_[i]), b = Flat(path_[i + 1]), q = Flat(p);
        Vec3 ab = b - a;
        float l2 = ab.LengthSq();
        float t = l2 > 1e-9f ? Clamp01(Dot(q - a, ab) / l2) : 0.0f;
        float d = (a + ab * t - q).LengthSq();
        if (d < best - 1e-6f) {
            best = d;
            bestSeg = i;
            bestS = cum_[i] + (cum_[i + 1] - cum_[i]) * t;
        }
    }
    seg_ = bestSeg;
    return bestS;
}

float DriveAutopilot::PlanSpeed(float s, float toGoal) const {
    const DriveSettings& k = settings_;
    float v = k.cruiseSpeed;
    // Slow before each corner ahead, the sharper the slower, early enough to make it at the set deceleration.
    const float horizon = k.cruiseSpeed * k.cruiseSpeed / (2 * k.decel) + 10.0f;
    // A corner just behind still counts: the look-ahead cuts it, so the projection passes it before the car
    // does.
    const float exit = k.minLookAhead + 2.0f;
    for (size_t i = 1; i + 1 < path_.size(); ++i) {
        float d = cum_[i] - s;
        if (d < -exit) continue;
        if (d > horizon) break;
        Vec3 in = Flat(path_[i] - path_[i - 1]).Normalized(),
             out = Flat(path_[i + 1] - path_[i]).Normalized();
        float turn = std::fabs(SignedAngle(in, out));
        float vc = k.cruiseSpeed + (k.cornerSpeed - k.cruiseSpeed) * Clamp01(turn / (kPi * 0.5f));
        if (turn > kPi * 0.5f) vc = std::max(1.5f, k.cornerSpeed * (1.0f - (turn - kPi * 0.5f) / kPi));
        // A bend drawn as short corners: the radius they trace, not each corner's small angle, sets the
        // speed. The look-ahead cuts tighter corners than that radius into a wider arc.
        float spacing = std::min(cum_[i] - cum_[i - 1], cum_[i + 1] - cum_[i]);
        if (turn > 1e-3f)
            vc = std::min(vc, std::sqrt(k.lateralAccel * std::max(spacing / turn, k.minLookAhead)));
        v = std::min(v, std::sqrt(vc * vc + 2 * k.decel * std::max(d, 0.0f)));
    }
    // And come to rest at the goal.
    v = std::min(v, std::sqrt(2 * k.decel * std::max(toGoal - 0.3f * k.arriveRadius, 0.0f)));
    return v;
}

float DriveAutopilot::SteerToward(Vec3 pos, Vec3 fwd, Vec3 target, bool reverse) const {
    Vec3 to = Flat(target - pos);
    float dist = to.Length();
    if (dist < 0.05f) return 0;
    Vec3 heading = reverse ? -fwd : fwd;
    float alpha = SignedAngle(heading, to);
    // Pure pursuit: the arc through the target point, as a wheel angle. Backing up, a right wheel angle
    // swings the rear to the right as well, so the same sign holds.
    float curvature = 2.0f * std::sin(alpha) / std::max(dist, 1.0f);
    float wheel = std::atan(settings_.wheelBase * curvature);
    if (std::fabs(alpha) > kPi * 0.5f) wheel = alpha > 0 ? kPi : -kPi; // target behind: full lock toward it
    return Clamp(wheel / (settings_.maxSteerDeg * kDeg2Rad), -1.0f, 1.0f);
}

VehicleInputs DriveAutopilot::SpeedControl(float speed, float target, float steer) const {
    VehicleInputs in;
    in.steer = steer;
    float err = target - speed;
    const bool forward = target >= 0;
    // Rolling the wrong way: brake before driving the other way.
    if ((forward && speed < -0.3f) || (!forward && speed > 0.3f)) {
        in.brake = 1;
        return in;
    }
    if (forward) {
        if (err >= 0)
            in.throttle = Clamp01(err * settings_.throttleGain + (target > 0.5f ? 0.1f : 0.0f));
        else if (err < -0.3f)
            in.brake = Clamp01(-err * settings_.brakeGain);
    } else {
        if (err <= 0)
            in.throttle = -Clamp01(-err * settings_.throttleGain + 0.1f);
        else if (err > 0.3f)
            in.brake = Clamp01(err * settings_.brakeGain);
    }
    return in;
}

float DriveAutopilot::SenseAhead(const DriveState& st) const {
    const DriveSettings& k = settings_;
    Vec3 fwd = Flat(st.forward).Normalized();
    Vec3 dir = hasAim_ ? Flat(aim_ - st.position).Normalized() : fwd;
    if (dir.LengthSq() < 0.5f) dir = fwd;
    if (dir.LengthSq() < 0.5f) return 1e30f;
    // Three sweeps side by side cover the body's width; they start inside the body, which they do not meet.
    const float radius = std::min(0.5f, k.bodyHalfWidth);
    const Vec3 side{dir.z, 0, -dir.x};
    const Vec3 origin = st.position + Vec3{0, k.senseHeight, 0};
    float nearest = 1e30f;
    for (float off : {-1.0f, 0.0f, 1.0f}) {
        RaycastHit hit;
        Vec3 o = origin + side * (off * (k.bodyHalfWidth - radius));
        if (Physics::SphereCast(o, radius, dir, k.bodyFront + k.senseRange, hit) &&
            (!isObstacle_ || isObstacle_(hit)))
            nearest = std::min(nearest, std::max(hit.distance - k.bodyFront, 0.0f));
    }
    return nearest;
}

VehicleInputs DriveAutopilot::Update(const DriveState& st, float dt) {
    VehicleInputs hold;
    hold.brake = 1;
    hold.handbrake = 1;
    if (path_.empty() || !Finite(st.position) || !Finite(st.forward) || !std::isfinite(st.speed)) return hold;
    if (!(dt >= 0) || !std::isfinite(dt)) dt = 0;
    const DriveSettings& k = settings_;
    Vec3 fwd = Flat(st.forward).Normalized();
    if (fwd.LengthSq() < 0.5f) fwd = {0, 0, 1};
    const Vec3 goal = path_.back();
    const float toGoalStraight = FlatDistance(st.position, goal);

    float s = Project(st.position);
    toGoal_ = path_.size() < 2 ? toGoalStraight : std::max(cum_.back() - s, 0.0f);
    // Beside the goal counts as there even if the projection lags (the last corner can be overshot sideways).
    if (toGoalStraight < k.arriveRadius) toGoal_ = std::min(toGoal_, toGoalStraight);

    if (arrived_ && toGoalStraight > 2.0f * k.arriveRadius) arrived_ = false; // pushed away: drive back
    if (arrived_) {
        targetSpeed_ = 0;
        return hold;
    }
    if (toGoalStraight < k.arriveRadius) {
        targetSpeed_ = 0;
        stuckFor_ = reverseLeft_ = 0;
        if (std::fabs(st.speed) < k.stopSpeed) {
            arrived_ = true;
            return hold;
        }
        VehicleInputs in;
        in.brake = 1;
        return in;
    }

    // Backing up after being stuck, steering the other way so the nose comes round toward the path.
    if (reverseLeft_ > 0) {
        reverseLeft_ -= dt;
        targetSpeed_ = -2.5f;
        return SpeedControl(st.speed, targetSpeed_, -lastSteer_);
    }

    // The goal is just behind (overshot, or parked past it): back straight onto it.
    Vec3 toGoalDir = Flat(goal - st.position);
    if (toGoalStraight < 8.0f && Dot(toGoalDir, fwd) < -0.5f * toGoalStraight) {
        targetSpeed_ =
            -std::min(2.5f, std::sqrt(2 * k.decel * std::max(toGoalStraight - 0.3f * k.arriveRadius, 0.0f)));
        return SpeedControl(st.speed, targetSpeed_, SteerToward(st.position, fwd, goal, true));
    }

    float look =
        Clamp(k.minLookAhead + k.lookAheadTime * std::fabs(st.speed), k.minLookAhead, k.maxLookAhead);
    Vec3 aim = path_.size() == 1 ? goal : PointAt(s + look);
    aim_ = aim;
    hasAim_ = true;
    float steer = SteerToward(st.position, fwd, aim, false);
    lastSteer_ = steer;

    float v = PlanSpeed(s, toGoal_);
    // Facing away from the aim point: turn round slowly.
    float off = std::fabs(SignedAngle(fwd, Flat(aim - st.position)));
    if (off > kPi * 0.25f)
        v = std::min(v, std::max(2.0f, k.cornerSpeed * std::cos(std::min(off, kPi * 0.5f))));
    // Something in the way: come to a stop the follow gap short of it. Held up at a standstill too long
    // (it may be waiting for us), back off a little to let it go.
    bool heldUp = false;
    if (std::isfinite(st.clearAhead) && st.clearAhead < 1e29f) {
        float room = st.clearAhead - k.followGap;
        v = std::min(v, std::sqrt(2 * k.decel * std::max(room, 0.0f)));
        heldUp = room < 0.5f;
    }
    blockedFor_ = heldUp && std::fabs(st.speed) < k.stopSpeed ? blockedFor_ + dt : 0;
    if (blockedFor_ > k.blockedPatience) {
        blockedFor_ = 0;
        lastSteer_ = 0;
        reverseLeft_ = k.reverseTime;
        targetSpeed_ = -2.5f;
        return SpeedControl(st.speed, targetSpeed_, 0);
    }
    targetSpeed_ = std::max(v, 0.0f);
    VehicleInputs in = SpeedControl(st.speed, targetSpeed_, steer);

    // Throttle on, going nowhere: something is in the way.
    if (in.throttle > 0.2f && std::fabs(st.speed) < k.stuckSpeed)
        stuckFor_ += dt;
    else
        stuckFor_ = 0;
    if (stuckFor_ > k.stuckTime) {
        stuckFor_ = 0;
        reverseLeft_ = k.reverseTime;
        targetSpeed_ = -2.5f;
        return SpeedControl(st.speed, targetSpeed_, -lastSteer_);
    }
    return in;
}

} // namespace cv
