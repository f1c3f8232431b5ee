/*
 * Walks a transform along a list of corners, one step per call. Planning takes the corners from
 * the navmesh or falls back to a straight line; each step then gets a flat unit direction to the
 * current corner and moves no further than it. Arrival stays set until a new path resets it.
 */
#include "kits/autopilot/WalkAutopilot.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Transform.h"
#include "engine/nav/NavSystem.h"

namespace cv {

namespace {
Vec3 Flat(Vec3 v) {
    return {v.x, 0, v.z};
}
bool Finite(Vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
} // namespace

bool WalkAutopilot::Plan(NavSystem* nav, Vec3 from, Vec3 to) {
    if (nav && nav->Ready()) {
        NavPath p = nav->FindPath(from, to);
        if (p.found && !p.corners.empty()) {
            SetPath(std::move(p.corners));
            return true;
        }
    }
    SetPath({from, to});
    return false;
}

void WalkAutopilot::SetPath(std::vector<Vec3> corners) {
    path_.clear();
    for (Vec3 c : corners)
        if (Finite(c)) path_.push_back(c);
    // The first corner is the start, so walking begins toward the second.
    next_ = path_.size() > 1 ? 1 : 0;
    arrived_ = path_.empty();
}

Vec3 WalkAutopilot::Direction(Vec3 position) {
    if (arrived_ || path_.empty() || !Finite(position)) return {};
    const Vec3 goal = path_.back();
    // Tested before the corners, so a path that passes near its goal early ends there.
    if (Flat(goal - position).Length() <= arriveRadius) {
        arrived_ = true;
        return {};
    }
    // Take the next corner once close to it, or once past it along the leg.
    while (next_ + 1 < path_.size()) {
        Vec3 c = path_[next_];
        Vec3 leg = Flat(path_[next_ + 1] - c);
        Vec3 rel = Flat(position - c);
        // Three metres wide of the corner but one along the next leg gives a positive dot, so the
        // walker doesn't turn back.
        if (rel.Length() > cornerRadius && Dot(rel, leg) <= 0) break;
        ++next_;
    }
    return Flat(path_[next_] - position).Normalized();
}

bool WalkAutopilot::Step(Transform& t, float dt) {
    Vec3 pos = t.Position();
    Vec3 dir = Direction(pos);
    if (arrived_) return true;
    // Written this way, a NaN dt is rejected too.
    if (!(dt > 0) || dir.LengthSq() < 0.5f) return false;
    Vec3 corner = path_[next_];
    float left = Flat(corner - pos).Length();
    float move = std::min(speed * dt, left);
    // Height follows the path so kerbs and slopes are walked, not clipped.
    float climb = left > 1e-6f ? (corner.y - pos.y) * (move / left) : 0.0f;
    // With the corner 4 m off and 2 m up, a 1 m move climbs 0.5 m.
    t.SetPositionAndRotation(pos + dir * move + Vec3{0, climb, 0},
                             Quat::Euler(0, std::atan2(dir.x, dir.z) * kRad2Deg, 0));
    return false;
}

} // namespace cv
