#include "engine/physics/TriggerBroadphase.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/Collider.h"

namespace cv {

namespace {
// Items that span more cells than this are tested against everything instead (a huge zone, a long wall).
constexpr int64_t kMaxCells = 64;
constexpr float kCellLimit = 1 << 20;

bool Finite(const Aabb& b) {
    return std::isfinite(b.min.x) && std::isfinite(b.min.y) && std::isfinite(b.min.z) &&
           std::isfinite(b.max.x) && std::isfinite(b.max.y) && std::isfinite(b.max.z);
}

uint32_t Hash(int32_t x, int32_t y, int32_t z) {
    return static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u ^
           static_cast<uint32_t>(z) * 83492791u;
}
} // namespace

int32_t TriggerBroadphase::Cell(float v) const {
    return static_cast<int32_t>(Clamp(std::floor(v * invCell_), -kCellLimit, kCellLimit));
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
    // The bounds first: they sit in one array, the colliders are spread over the heap.
    if (!bounds_[ti].Overlaps(bounds_[si])) return;
    Collider* t = (*triggers_)[ti];
    Collider* s = (*solids_)[si - triggerCount_];
    if (t->attached_ && t->attached_ == s->attached_) return;
    if (t->gameObject() == s->gameObject()) return;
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
        Cell3 lo = CellOf(b.min), hi = CellOf(b.max);
        // Each factor is below 2^21, so the running product cannot overflow before the limit stops it.
        int64_t count = int64_t(hi.x - lo.x + 1) * int64_t(hi.z - lo.z + 1);
        if (count <= kMaxCells) count *= int64_t(hi.y - lo.y + 1);
        if (count > kMaxCells) {
            big_.push_back(static_cast<uint32_t>(i));
            valid_[i] = 2;
            continue;
        }
        for (int32_t x = lo.x; x <= hi.x; ++x)
            for (int32_t y = lo.y; y <= hi.y; ++y)
                for (int32_t z = lo.z; z <= hi.z; ++z)
                    entries_.push_back({{x, y, z}, static_cast<uint32_t>(i), 0});
    }

    // Counting sort of the entries by hash bucket, a bucket's triggers before its solids.
    size_t buckets = 64;
    while (buckets < entries_.size())
        buckets <<= 1;
    const size_t slots = buckets * 2;
    starts_.assign(slots + 1, 0);
    for (Entry& e : entries_) {
        uint32_t bucket = Hash(e.cell.x, e.cell.y, e.cell.z) & static_cast<uint32_t>(buckets - 1);
        e.slot = bucket * 2 + (e.item < triggerCount_ ? 0 : 1);
        ++starts_[e.slot + 1];
    }
    for (size_t b = 0; b < slots; ++b)
        starts_[b + 1] += starts_[b];
    sorted_.resize(entries_.size());
    for (const Entry& e : entries_)
        sorted_[starts_[e.slot]++] = e;
    // starts_[k] is now the end of slot k: a bucket's triggers end where its solids begin.

    // Within each bucket: every trigger against every solid that shares its cell.
    for (size_t b = 0; b < buckets; ++b) {
        const size_t t0 = b == 0 ? 0 : starts_[2 * b - 1], t1 = starts_[2 * b], s1 = starts_[2 * b + 1];
        for (size_t i = t0; i < t1; ++i) {
            const Entry& et = sorted_[i];
            const Aabb& bt = bounds_[et.item];
            for (size_t j = t1; j < s1; ++j) {
                const Entry& es = sorted_[j];
                if (!(es.cell == et.cell)) continue;
                const Aabb& bs = bounds_[es.item];
                if (!bt.Overlaps(bs)) continue;
                // Report a pair only in the cell that holds the low corner of the two boxes' overlap.
                if (!(CellOf({std::max(bt.min.x, bs.min.x), std::max(bt.min.y, bs.min.y),
                              std::max(bt.min.z, bs.min.z)}) == et.cell))
                    continue;
                Test(et.item, es.item, hits);
            }
        }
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
