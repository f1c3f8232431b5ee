#include "engine/physics/TriggerBroadphase.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"

namespace cv {

namespace {
// Items that span more cells than this are tested against everything instead (a huge zone, a long wall).
constexpr int64_t kMaxCells = 64;
constexpr float kCellLimit = 1 << 20;
// A solid is filed under its box grown by this share of a cell: a car crosses it in several steps.
constexpr float kSlackCells = 0.125f;
constexpr uint8_t kUnfiled = 0, kInCells = 1, kBig = 2;

bool Finite(const Aabb& b) {
    return std::isfinite(b.min.x) && std::isfinite(b.min.y) && std::isfinite(b.min.z) &&
           std::isfinite(b.max.x) && std::isfinite(b.max.y) && std::isfinite(b.max.z);
}

bool Contains(const Aabb& outer, const Aabb& inner) {
    return outer.min.x <= inner.min.x && outer.min.y <= inner.min.y && outer.min.z <= inner.min.z &&
           outer.max.x >= inner.max.x && outer.max.y >= inner.max.y && outer.max.z >= inner.max.z;
}

uint32_t Hash(int32_t x, int32_t y, int32_t z) {
    return static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u ^
           static_cast<uint32_t>(z) * 83492791u;
}

// The box a solid tests this step: with a sweep, everything it passed through since the last step.
Aabb NowBox(const Obb& box, const Aabb& bounds, bool sweeping, Vec3 sweepFrom) {
    return sweeping ? bounds.Merged(bounds.Moved(sweepFrom - box.center)) : bounds;
}
} // namespace

int32_t TriggerBroadphase::Cell(float v) const {
    return static_cast<int32_t>(Clamp(std::floor(v * invCell_), -kCellLimit, kCellLimit));
}

void TriggerBroadphase::SetCellSize(float metres) {
    float c = metres > 0.5f ? metres : 0.5f;
    if (c == cell_) return;
    // Every solid goes into the new cells at its next filing.
    for (uint32_t i = 0; i < items_.size(); ++i)
        Unfile(i);
    for (uint32_t i = 0; i < trig_.size(); ++i)
        UnfileTrigger(i);
    trig_.clear();
    trigNow_.clear();
    bigTriggers_.clear();
    live_.clear();
    items_.clear();
    now_.clear();
    buckets_.clear();
    table_.clear();
    big_.clear();
    anyFiled_ = false;
    cell_ = c;
    invCell_ = 1.0f / cell_;
}

bool TriggerBroadphase::Span(const Aabb& b, Cell3& lo, Cell3& hi) const {
    lo = CellOf(b.min);
    hi = CellOf(b.max);
    // Each factor is below 2^21, so the running product cannot overflow before the limit stops it.
    int64_t count = int64_t(hi.x - lo.x + 1) * int64_t(hi.z - lo.z + 1);
    if (count <= kMaxCells) count *= int64_t(hi.y - lo.y + 1);
    return count <= kMaxCells;
}

TriggerBroadphase::Bucket* TriggerBroadphase::Lookup(Cell3 c) {
    if (table_.empty()) return nullptr;
    const uint32_t mask = static_cast<uint32_t>(table_.size() - 1);
    for (uint32_t h = Hash(c.x, c.y, c.z) & mask;; h = (h + 1) & mask) {
        int32_t k = table_[h];
        if (k < 0) return nullptr;
        if (buckets_[size_t(k)].key == c) return &buckets_[size_t(k)];
    }
}

TriggerBroadphase::Bucket& TriggerBroadphase::Insert(Cell3 c) {
    if (Bucket* b = Lookup(c)) return *b;
    // Cells are never dropped (the town's cells are a fixed set); the table stays at most half full.
    if ((buckets_.size() + 1) * 2 > table_.size()) {
        size_t n = table_.empty() ? 256 : table_.size() * 2;
        table_.assign(n, -1);
        const uint32_t mask = static_cast<uint32_t>(n - 1);
        for (size_t k = 0; k < buckets_.size(); ++k) {
            const Cell3& key = buckets_[k].key;
            uint32_t h = Hash(key.x, key.y, key.z) & mask;
            while (table_[h] >= 0)
                h = (h + 1) & mask;
            table_[h] = int32_t(k);
        }
    }
    const uint32_t mask = static_cast<uint32_t>(table_.size() - 1);
    uint32_t h = Hash(c.x, c.y, c.z) & mask;
    while (table_[h] >= 0)
        h = (h + 1) & mask;
    table_[h] = int32_t(buckets_.size());
    buckets_.push_back({c, false, {}, {}});
    return buckets_.back();
}

void TriggerBroadphase::Remove(Cell3 lo, Cell3 hi, uint32_t slot, SlotList Bucket::*list) {
    for (int32_t x = lo.x; x <= hi.x; ++x)
        for (int32_t y = lo.y; y <= hi.y; ++y)
            for (int32_t z = lo.z; z <= hi.z; ++z)
                if (Bucket* b = Lookup({x, y, z})) (b->*list).remove(slot);
}

void TriggerBroadphase::Unfile(uint32_t slot) {
    Item& it = items_[slot];
    if (it.state == kInCells)
        Remove(it.lo, it.hi, slot, &Bucket::items);
    else if (it.state == kBig)
        big_.erase(std::find(big_.begin(), big_.end(), slot));
    it.state = kUnfiled;
}

bool TriggerBroadphase::Regrow(const Aabb& now, Aabb& fat, Cell3 lo, Cell3 hi) const {
    // Most of the time a box that outgrew its filed box still lies in the same cells: only the box changes.
    const float slack = cell_ * kSlackCells;
    Aabb grown{now.min - Vec3{slack, slack, slack}, now.max + Vec3{slack, slack, slack}};
    Cell3 l, h;
    if (!Finite(now) || !Span(grown, l, h) || !(l == lo) || !(h == hi)) return false;
    fat = grown;
    return true;
}

void TriggerBroadphase::Place(uint32_t slot) {
    Item& it = items_[slot];
    const float slack = cell_ * kSlackCells;
    it.fat = {now_[slot].min - Vec3{slack, slack, slack}, now_[slot].max + Vec3{slack, slack, slack}};
    if (!anyFiled_) {
        extent_ = it.fat;
        anyFiled_ = true;
    } else {
        extent_ = extent_.Merged(it.fat);
    }
    if (!Span(it.fat, it.lo, it.hi)) {
        it.state = kBig;
        big_.push_back(slot);
        return;
    }
    it.state = kInCells;
    for (int32_t x = it.lo.x; x <= it.hi.x; ++x)
        for (int32_t y = it.lo.y; y <= it.hi.y; ++y)
            for (int32_t z = it.lo.z; z <= it.hi.z; ++z)
                Insert({x, y, z}).items.push_back(slot);
}

void TriggerBroadphase::UnfileTrigger(uint32_t slot) {
    TriggerItem& it = trig_[slot];
    if (it.state == kInCells)
        Remove(it.lo, it.hi, slot, &Bucket::triggers);
    else if (it.state == kBig)
        bigTriggers_.erase(std::find(bigTriggers_.begin(), bigTriggers_.end(), slot));
    it.state = kUnfiled;
}

void TriggerBroadphase::FileTrigger(uint32_t slot, Collider& t) {
    if (slot >= trig_.size()) {
        trig_.resize(size_t(slot) + 1);
        trigNow_.resize(size_t(slot) + 1);
    }
    TriggerItem& it = trig_[slot];
    t.RefreshBox();
    const Aabb& now = trigNow_[slot] = t.bounds_;
    if (it.trigger == &t && it.state != kUnfiled && Contains(it.fat, now)) return;
    if (it.trigger == &t && it.state == kInCells && Regrow(now, it.fat, it.lo, it.hi)) return;
    UnfileTrigger(slot);
    it.trigger = &t;
    if (!Finite(now)) return;
    const float slack = cell_ * kSlackCells;
    it.fat = {now.min - Vec3{slack, slack, slack}, now.max + Vec3{slack, slack, slack}};
    if (!Span(it.fat, it.lo, it.hi)) {
        it.state = kBig;
        bigTriggers_.push_back(slot);
        return;
    }
    it.state = kInCells;
    for (int32_t x = it.lo.x; x <= it.hi.x; ++x)
        for (int32_t y = it.lo.y; y <= it.hi.y; ++y)
            for (int32_t z = it.lo.z; z <= it.hi.z; ++z) {
                Bucket& b = Insert({x, y, z});
                b.triggers.push_back(slot);
                if (!b.live) {
                    b.live = true;
                    live_.push_back(uint32_t(&b - buckets_.data()));
                }
            }
}

void TriggerBroadphase::File(uint32_t slot, Collider& c, bool kept) {
    if (slot >= items_.size()) {
        items_.resize(size_t(slot) + 1);
        now_.resize(size_t(slot) + 1);
    }
    Item& it = items_[slot];
    c.RefreshBox();
    const Aabb& now = now_[slot] = NowBox(c.box_, c.bounds_, c.sweeping_, c.sweepFrom_);
    if (!Finite(now)) {
        Unfile(slot);
        it.solid = &c;
        it.kept = kept;
        return;
    }
    // Kept only once filed under this solid: a slot taken over by another one is looked at again.
    it.kept = kept && it.solid == &c;
    if (it.solid == &c && it.state != kUnfiled && Contains(it.fat, now)) return;
    if (it.solid == &c && it.state == kInCells && Regrow(now, it.fat, it.lo, it.hi)) {
        extent_ = anyFiled_ ? extent_.Merged(it.fat) : it.fat;
        anyFiled_ = true;
        return;
    }
    Unfile(slot);
    it.solid = &c;
    it.kept = kept;
    Place(slot);
}

void TriggerBroadphase::Forget(uint32_t slot) {
    if (slot >= items_.size()) return;
    Unfile(slot);
    items_[slot].solid = nullptr;
    items_[slot].kept = false;
}

void TriggerBroadphase::Truncate(size_t count) {
    while (items_.size() > count) {
        Unfile(uint32_t(items_.size() - 1));
        items_.pop_back();
        now_.pop_back();
    }
}

uint32_t TriggerBroadphase::NextStamp() {
    if (++stamp_ == 0) {
        for (Item& it : items_)
            it.stamp = 0;
        stamp_ = 1;
    }
    return stamp_;
}

bool TriggerBroadphase::SegmentMeets(Vec3 from, Vec3 d, float r, const Aabb& box) {
    const float lo[3] = {box.min.x - r, box.min.y - r, box.min.z - r};
    const float hi[3] = {box.max.x + r, box.max.y + r, box.max.z + r};
    const float o[3] = {from.x, from.y, from.z}, v[3] = {d.x, d.y, d.z};
    float t0 = 0, t1 = 1;
    for (int i = 0; i < 3; ++i) {
        if (v[i] == 0) {
            if (o[i] < lo[i] || o[i] > hi[i]) return false;
            continue;
        }
        float a = (lo[i] - o[i]) / v[i], b = (hi[i] - o[i]) / v[i];
        if (a > b) std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
        if (t0 > t1) return false;
    }
    return true;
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

void TriggerBroadphase::Test(Collider& t, const Aabb& tb, uint32_t si, std::vector<Hit>& hits) {
    // The bounds first: they sit in one array, the colliders are spread over the heap.
    if (!tb.Overlaps(now_[si])) return;
    Collider* s = items_[si].solid;
    if (t.attached_ && t.attached_ == s->attached_) return;
    if (t.gameObject() == s->gameObject()) return;
    if (!t.reportTags_.empty()) {
        const std::string& tag = s->gameObject()->Tag();
        if (std::find(t.reportTags_.begin(), t.reportTags_.end(), tag) == t.reportTags_.end()) return;
    }
    if (Touches(t, *s)) hits.push_back({&t, s});
}

void TriggerBroadphase::Find(const std::vector<Collider*>& triggers, const std::vector<Collider*>& solids,
                             std::vector<Hit>& hits) {
    hits.clear();
    Truncate(solids.size());
    // The extent is worked out afresh: solids that left shrink it.
    anyFiled_ = false;
    for (uint32_t i = 0; i < solids.size(); ++i) {
        // Solids their owner files as they move (traffic) are where they were filed: no need to read them.
        if (i >= items_.size() || !items_[i].kept || items_[i].solid != solids[i]) File(i, *solids[i]);
        const Item& it = items_[i];
        if (it.state == kUnfiled) continue;
        extent_ = anyFiled_ ? extent_.Merged(it.fat) : it.fat;
        anyFiled_ = true;
    }
    while (trig_.size() > triggers.size()) {
        UnfileTrigger(uint32_t(trig_.size() - 1));
        trig_.pop_back();
        trigNow_.pop_back();
    }
    for (uint32_t i = 0; i < triggers.size(); ++i)
        FileTrigger(i, *triggers[i]);
    if (triggers.empty() || !anyFiled_) return;

    // Cell by cell, only where triggers are: the boxes of a cell's solids stay at hand for all of its
    // triggers.
    for (size_t k = 0; k < live_.size();) {
        Bucket& b = buckets_[live_[k]];
        if (b.triggers.empty()) {
            b.live = false;
            live_[k] = live_.back();
            live_.pop_back();
            continue;
        }
        ++k;
        if (b.items.empty()) continue;
        for (uint32_t ti : b.triggers) {
            const Aabb& tb = trigNow_[ti];
            Collider& t = *trig_[ti].trigger;
            for (uint32_t si : b.items) {
                const Aabb& sb = now_[si];
                // All six sides at once: nearly every box here misses, and a branch per side would guess
                // wrong.
                if (!((tb.min.x <= sb.max.x) & (tb.max.x >= sb.min.x) & (tb.min.y <= sb.max.y) &
                      (tb.max.y >= sb.min.y) & (tb.min.z <= sb.max.z) & (tb.max.z >= sb.min.z)))
                    continue;
                // Report a pair only in the cell that holds the low corner of the two boxes' overlap.
                if (!(CellOf({std::max(tb.min.x, sb.min.x), std::max(tb.min.y, sb.min.y),
                              std::max(tb.min.z, sb.min.z)}) == b.key))
                    continue;
                Test(t, tb, si, hits);
            }
        }
    }
    // An oversized trigger against every solid; every other trigger against the oversized solids.
    for (uint32_t ti : bigTriggers_)
        for (uint32_t i = 0; i < items_.size(); ++i)
            if (items_[i].state != kUnfiled) Test(*trig_[ti].trigger, trigNow_[ti], i, hits);
    if (big_.empty()) return;
    for (uint32_t ti = 0; ti < trig_.size(); ++ti)
        if (trig_[ti].state == kInCells)
            for (uint32_t si : big_)
                Test(*trig_[ti].trigger, trigNow_[ti], si, hits);
}

} // namespace cv
