#include "engine/physics/TriggerBroadphase.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/Collider.h"

namespace cv {

namespace {
// Items that span more cells than this are tested against everything instead (a huge zone, a long wall).
constexpr int kMaxCells = 64;
constexpr float kCellLimit = 1 << 20;

bool Finite(const Aabb& b) {
    return std::isfinite(b.min.x) && std::isfinite(b.min.y) && std::isfinite(b.min.z) &&
           std::isfinite(b.max.x) && std::isfinite(b.max.y) && std::isfinite(b.max.z);
}

uint32_t Hash(int32_t x, int32_t z) {
    return static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(z) * 19349663u;
}
} // namespace

int32_t TriggerBroadphase::Cell(float v) const {
    return static_cast<int32_t>(Clamp(std::floor(v * invCell_), -kCellLimit, kCellLimit));
}

void TriggerBroadphase::Cells(const Aabb& b, int32_t& x0, int32_t& z0, int32_t& x1, int32_t& z1) const {
    x0 = Cell(b.min.x);
    z0 = Cell(b.min.z);
    x1 = Cell(b.max.x);
    z1 = Cell(b.max.z);
}

bool TriggerBroadphase::Touches(const Collider& t, const Collider& s) {
    bool touch = t.kind_ == ColliderKind::Sphere ? SphereOverlaps(t.box_.center, t.box_.half.x, s.box_)
                                                 : Overlaps(t.box_, s.box_);
    if (touch || !s.sweeping_) return touch;
    // Only a move longer than the body's own thickness can jump over a volume between two steps.
    float r = s.box_.MinHalf();
    if ((s.box_.center - s.sweepFrom_).LengthSq() <= r * r) return false;
    return SegmentHits(s.sweepFrom_, s.box_.center, t.box_.Inflated(r));
}

void TriggerBroadphase::Test(uint32_t ti, uint32_t si, std::vector<Hit>& hits) {
    Collider* t = (*triggers_)[ti];
    Collider* s = (*solids_)[si - triggerCount_];
    if (t->attached_ && t->attached_ == s->attached_) return;
    if (t->gameObject() == s->gameObject()) return;
    if (!bounds_[ti].Overlaps(bounds_[si])) return;
    if (Touches(*t, *s)) hits.push_back({t, s});
}

void TriggerBroadphase::Find(const std::vector<Collider*>& triggers, const std::vector<Collider*>& solids,
                             std::vector<Hit>& hits) {
    hits.clear();
    triggers_ = &triggers;
    solids_ = &solids;
    triggerCount_ = triggers.size();
    const size_t n = triggers.size() + solids.size();
    bounds_.resize(n);
    valid_.assign(n, 0);
    entries_.clear();
    big_.clear();
    if (triggers.empty() || solids.empty()) return;

    for (size_t i = 0; i < n; ++i) {
        Collider* c = i < triggerCount_ ? triggers[i] : solids[i - triggerCount_];
        c->RefreshBox();
        Aabb b = c->bounds_;
        if (c->sweeping_) b = b.Merged(b.Moved(c->sweepFrom_ - c->box_.center));
        if (!Finite(b)) continue;
        bounds_[i] = b;
        valid_[i] = 1;
        int32_t x0, z0, x1, z1;
        Cells(b, x0, z0, x1, z1);
        int64_t count = int64_t(x1 - x0 + 1) * int64_t(z1 - z0 + 1);
        if (count > kMaxCells) {
            big_.push_back(static_cast<uint32_t>(i));
            valid_[i] = 2;
            continue;
        }
        for (int32_t x = x0; x <= x1; ++x)
            for (int32_t z = z0; z <= z1; ++z)
                entries_.push_back({x, z, static_cast<uint32_t>(i), 0});
    }

    // Counting sort of the entries by hash bucket.
    size_t buckets = 64;
    while (buckets < entries_.size())
        buckets <<= 1;
    starts_.assign(buckets + 1, 0);
    for (Entry& e : entries_) {
        e.bucket = Hash(e.cx, e.cz) & static_cast<uint32_t>(buckets - 1);
        ++starts_[e.bucket + 1];
    }
    for (size_t b = 0; b < buckets; ++b)
        starts_[b + 1] += starts_[b];
    sorted_.resize(entries_.size());
    for (const Entry& e : entries_)
        sorted_[starts_[e.bucket]++] = e;

    // Within each run of one bucket: the trigger-solid pairs that share a cell.
    const size_t count = sorted_.size();
    for (size_t x = 0; x < count;) {
        size_t end = x + 1;
        while (end < count && sorted_[end].bucket == sorted_[x].bucket)
            ++end;
        for (size_t i = x; i < end; ++i)
            for (size_t j = i + 1; j < end; ++j) {
                const Entry& ei = sorted_[i];
                const Entry& ej = sorted_[j];
                if (ei.cx != ej.cx || ei.cz != ej.cz) continue;
                bool it = ei.item < triggerCount_, jt = ej.item < triggerCount_;
                if (it == jt) continue;
                uint32_t t = it ? ei.item : ej.item, s = it ? ej.item : ei.item;
                // Report a pair only in the cell that holds the low corner of the two boxes' overlap.
                const Aabb &bt = bounds_[t], &bs = bounds_[s];
                if (Cell(std::max(bt.min.x, bs.min.x)) != ei.cx ||
                    Cell(std::max(bt.min.z, bs.min.z)) != ei.cz)
                    continue;
                Test(t, s, hits);
            }
        x = end;
    }

    // Oversized items against every item of the other kind (a pair of two oversized ones only once).
    for (uint32_t i : big_) {
        bool trig = i < triggerCount_;
        size_t lo = trig ? triggerCount_ : 0, hi = trig ? n : triggerCount_;
        for (size_t j = lo; j < hi; ++j) {
            if (!valid_[j] || (!trig && valid_[j] == 2)) continue;
            trig ? Test(i, static_cast<uint32_t>(j), hits) : Test(static_cast<uint32_t>(j), i, hits);
        }
    }
}

} // namespace cv
