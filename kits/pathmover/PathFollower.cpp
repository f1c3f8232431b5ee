/*
 * SetPoints turns waypoints into a closed ring of segments with precomputed start distances,
 * directions and headings. Update advances the distance and the current segment index, and Place
 * turns that pair into a position and rotation. The two must agree whenever Place runs, so jumps
 * go through SeekTo, which sets both.
 */
#include "kits/pathmover/PathFollower.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/Time.h"

namespace cv {

namespace {
Quat Nlerp(const Quat& a, Quat b, float t) {
    // A quaternion and its negation are the same rotation; flipping the sign makes the blend take
    // the shorter arc.
    if (Dot(a, b) < 0) b = {-b.x, -b.y, -b.z, -b.w};
    return Quat{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t}
        .Normalized();
}
bool Finite(Vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
} // namespace

void PathFollower::SetPoints(const std::vector<Vec3>& points) {
    points_.clear();
    for (Vec3 p : points)
        if (Finite(p) && (points_.empty() || (p - points_.back()).LengthSq() > 1e-8f)) points_.push_back(p);
    // The ring closes itself, so a repeated first point would give a zero-length last segment and
    // a division by zero below.
    if (points_.size() > 1 && (points_.back() - points_.front()).LengthSq() <= 1e-8f) points_.pop_back();

    const size_t n = points_.size();
    // A single point leaves the loop length at 0, and Place then just puts the object on that
    // point.
    segs_.assign(n, Segment{});
    length_ = 0;
    if (n >= 2) {
        for (size_t i = 0; i < n; ++i) {
            Segment& g = segs_[i];
            Vec3 d = points_[(i + 1) % n] - points_[i];
            g.from = points_[i];
            // Starts are running sums: a square with 10 m sides gets 0, 10, 20 and 30, with a loop
            // length of 40.
            g.start = length_;
            g.length = d.Length();
            g.dir = d / g.length;
            Vec3 flat{d.x, 0, d.z};
            // A vertical segment keeps the previous heading rather than an undefined one.
            g.rot = flat.LengthSq() > 1e-8f ? Quat::Euler(0, std::atan2(d.x, d.z) * kRad2Deg, 0)
                                            : (i > 0 ? segs_[i - 1].rot : Quat{});
            length_ += g.length;
        }
    }
    SeekTo(startOffset_);
    Place();
}

void PathFollower::SetSpeed(float v) {
    speed_ = std::isfinite(v) && v > 0 ? v : 0;
}

void PathFollower::SetStartOffset(float metres) {
    startOffset_ = std::isfinite(metres) ? metres : 0;
    SeekTo(startOffset_);
    Place();
}

void PathFollower::SetHeightOffset(float y) {
    heightOffset_ = std::isfinite(y) ? y : 0;
    Place();
}

void PathFollower::Pause(float seconds) {
    paused_ = true;
    pauseLeft_ = std::isfinite(seconds) && seconds > 0 ? seconds : 0;
}

void PathFollower::Resume() {
    paused_ = false;
    pauseLeft_ = 0;
}

void PathFollower::SeekTo(float d) {
    if (length_ <= 0) {
        distance_ = 0;
        seg_ = 0;
        return;
    }
    // fmod keeps the sign, so on a 40 m loop -5 stays -5 and becomes 35 after the correction.
    d = std::fmod(d, length_);
    if (d < 0) d += length_;
    distance_ = d;
    // Finds the first segment starting beyond d; the one before it contains d. With starts 0, 10,
    // 20, 30 and d = 25 that gives index 2.
    auto after = std::upper_bound(segs_.begin(), segs_.end(), d,
                                  [](float v, const Segment& g) { return v < g.start; });
    seg_ = std::clamp(static_cast<int>(after - segs_.begin()) - 1, 0, static_cast<int>(segs_.size()) - 1);
}

void PathFollower::Update() {
    if (paused_) {
        if (pauseLeft_ <= 0) return;
        // The frame in which a timed pause runs out goes on to move by its full step.
        pauseLeft_ -= Time::DeltaTime();
        if (pauseLeft_ > 0) return;
        Resume();
    }
    const float step = speed_ * Time::DeltaTime();
    if (!(step > 0) || length_ <= 0) return;
    distance_ += step;
    if (distance_ >= length_) {
        distance_ = std::fmod(distance_, length_);
        // The index only moves forward in the scan below, so it has to restart after a wrap.
        seg_ = 0;
    }
    const int n = static_cast<int>(segs_.size());
    // A loop rather than a single test, because one long frame can pass several short segments.
    while (seg_ + 1 < n && distance_ >= segs_[static_cast<size_t>(seg_ + 1)].start)
        ++seg_;
    Place();
}

void PathFollower::Place() {
    // Setters may run before the component has an object; the values are kept and nothing is
    // placed.
    if (points_.empty() || !gameObject()) return;
    const Vec3 lift{0, heightOffset_, 0};
    if (length_ <= 0) {
        transform().SetPosition(points_[0] + lift);
        return;
    }
    const size_t n = segs_.size();
    const size_t i = static_cast<size_t>(seg_);
    const Segment& g = segs_[i];
    const float s = distance_ - g.start;
    const float len = g.length;
    const Vec3 pos = g.from + g.dir * s + lift;
    // Turn smoothly through corners: halfway between two headings at the corner itself.
    const float b = std::min(cornerBlend_, len * 0.5f);
    Quat rot = g.rot;
    // With b = 2 the weight of this segment's heading runs from 0.5 at its start through 0.75 at 1
    // m to 1 at 2 m. The last b metres blend up to 0.5 of the next heading, so both sides agree at
    // the corner.
    if (b > 1e-4f) {
        if (s < b)
            rot = Nlerp(segs_[(i + n - 1) % n].rot, g.rot, 0.5f + 0.5f * s / b);
        else if (s > len - b)
            rot = Nlerp(g.rot, segs_[(i + 1) % n].rot, 0.5f * (s - (len - b)) / b);
    }
    transform().SetPositionAndRotation(pos, rot);
}

CV_REGISTER_CLASS(PathFollower) {
    r.Property<std::vector<Vec3>>(
        "points", [](PathFollower& f) { return f.Points(); },
        [](PathFollower& f, const std::vector<Vec3>& p) { f.SetPoints(p); });
    r.Property<float>(
        "speed", [](PathFollower& f) { return f.Speed(); }, [](PathFollower& f, float v) { f.SetSpeed(v); });
    r.Property<float>(
        "offset", [](PathFollower& f) { return f.StartOffset(); },
        [](PathFollower& f, float v) { f.SetStartOffset(v); });
    r.Getter("isPaused", [](PathFollower& f) { return f.IsPaused(); });
    r.Getter("travelled", [](PathFollower& f) { return f.Travelled(); });
    r.Op("Pause", &PathFollower::Pause);
    r.Op("Resume", &PathFollower::Resume);
}

} // namespace cv
