#pragma once
// Which solid colliders touch which trigger volumes, without Bullet's narrowphase. Triggers and the solids
// they test sit in a hashed grid of cubic cells (height included, so traffic stacked on bridges or ramps does
// not meet) that is kept from step to step: each one is filed under a box a little larger than itself and
// filed again only when it leaves that box, so a car driving along costs a box update, not a re-sort. Cell by
// cell, the triggers there meet the solids there (each box read once a cell, not once a pair), then one
// oriented-box test (or sphere test) decides. Only
// triggers meet solids: two triggers or two solids are never paired, and a trigger that names the tags it
// reports skips every other solid before any box test. A solid of a moving body also tests the segment its
// centre travelled this step, so a fast body cannot skip a thin trigger. The same grid answers queries for
// solids along a segment or inside a box (the physics world's rays against solids kept out of Bullet).
// No allocation once the buffers have grown to the scene's size.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/physics/Obb.h"

namespace cv {

class Collider;

class TriggerBroadphase {
  public:
    struct Hit {
        Collider* trigger;
        Collider* solid;
    };
    // Files the solids where their boxes are now (solids[i] in slot i), then finds every touching pair.
    void Find(const std::vector<Collider*>& triggers, const std::vector<Collider*>& solids,
              std::vector<Hit>& hits);
    // Files one solid in its slot where its box is now (a solid moved between steps, before a query).
    // Kept: the caller files it again whenever it moves, so the next Find need not look at it.
    void File(uint32_t slot, Collider& solid, bool kept = false);
    // Forgets the slots from `count` on (the solids list got shorter), or one slot's solid.
    void Truncate(size_t count);
    void Forget(uint32_t slot);
    void SetCellSize(float metres);

    // Each filed solid whose filed box meets `box`, once.
    template <class F> void Overlapping(const Aabb& box, F&& f);
    // Each filed solid whose filed box comes within `radius` of the segment, roughly nearest first; `f`
    // returns the closest hit fraction so far, and the walk stops past it.
    template <class F> void Along(Vec3 from, Vec3 to, float radius, F&& f);

    static bool Touches(const Collider& trigger, const Collider& solid);
    // Whether the segment from + t d, t in [0, 1], comes within r of the box.
    static bool SegmentMeets(Vec3 from, Vec3 d, float r, const Aabb& box);
    size_t FiledCount() const { return items_.size(); }

  private:
    struct Cell3 {
        int32_t x, y, z;
        bool operator==(const Cell3&) const = default;
    };
    struct Item {
        Collider* solid = nullptr;
        Aabb fat; // the box it is filed under
        Cell3 lo{}, hi{};
        uint32_t stamp = 0;
        uint8_t state = 0; // kUnfiled, kInCells, kBig
        bool kept = false; // filed where it is now, and filed again by its owner when it moves
    };
    // The slots filed in one cell: a few kept in the cell itself, so that walking the cells reads no other
    // memory, more in a list of their own.
    class SlotList {
      public:
        const uint32_t* begin() const { return spilled_ ? more_.data() : inline_; }
        const uint32_t* end() const { return begin() + n_; }
        bool empty() const { return n_ == 0; }
        void push_back(uint32_t v) {
            if (!spilled_ && n_ < kInline) {
                inline_[n_++] = v;
                return;
            }
            if (!spilled_) {
                more_.assign(inline_, inline_ + n_);
                spilled_ = true;
            }
            more_.push_back(v);
            ++n_;
        }
        void remove(uint32_t v) {
            uint32_t* d = spilled_ ? more_.data() : inline_;
            for (uint32_t k = 0; k < n_; ++k)
                if (d[k] == v) {
                    d[k] = d[n_ - 1];
                    --n_;
                    if (spilled_) more_.pop_back();
                    return;
                }
        }

      private:
        static constexpr uint32_t kInline = 6;
        uint32_t n_ = 0;
        bool spilled_ = false;
        uint32_t inline_[kInline] = {};
        std::vector<uint32_t> more_;
    };
    struct Bucket {
        Cell3 key;
        bool live = false; // listed in live_
        SlotList items;    // solids
        SlotList triggers; // triggers
    };
    // Triggers are filed as solids are, by their place in the triggers list.
    struct TriggerItem {
        Collider* trigger = nullptr;
        Aabb fat;
        Cell3 lo{}, hi{};
        uint8_t state = 0;
    };
    Cell3 CellOf(Vec3 p) const { return {Cell(p.x), Cell(p.y), Cell(p.z)}; }
    // A ray walked cell by cell, each cell once, nearest first (the pieces of Along look up most cells two
    // or more times). False when the walk cannot be made (cells out of the grid's range): nothing visited.
    template <class F> bool Walk(Vec3 from, Vec3 d, float t0, float t1, uint32_t stamp, float& closest, F& f);
    int32_t Cell(float v) const;
    bool Span(const Aabb& b, Cell3& lo, Cell3& hi) const; // false: too many cells
    Bucket* Lookup(Cell3 c);
    Bucket& Insert(Cell3 c);
    void Remove(Cell3 lo, Cell3 hi, uint32_t slot, SlotList Bucket::*list);
    bool Regrow(const Aabb& now, Aabb& fat, Cell3 lo, Cell3 hi) const;
    void Unfile(uint32_t slot);
    void Place(uint32_t slot);
    void UnfileTrigger(uint32_t slot);
    void FileTrigger(uint32_t slot, Collider& trigger);
    void Test(Collider& t, const Aabb& tb, uint32_t s, std::vector<Hit>& hits);
    uint32_t NextStamp();

    float cell_ = 8.0f;
    float invCell_ = 1.0f / 8.0f;
    std::vector<Item> items_;
    std::vector<Aabb> now_; // by slot: the box the triggers test (with this step's sweep), kept together
    std::vector<Bucket> buckets_;
    std::vector<int32_t> table_; // open addressing: index into buckets_, -1 empty
    std::vector<uint32_t> big_;  // solids spanning too many cells: met by every trigger and query
    std::vector<TriggerItem> trig_;
    std::vector<Aabb> trigNow_;
    std::vector<uint32_t> bigTriggers_; // triggers spanning too many cells: meet every solid
    std::vector<uint32_t> live_;        // buckets that have held a trigger since they were last found empty
    Aabb extent_{};                     // around every filed box
    bool anyFiled_ = false;
    uint32_t stamp_ = 0;
};

template <class F> void TriggerBroadphase::Overlapping(const Aabb& box, F&& f) {
    if (!anyFiled_ || !box.Overlaps(extent_)) return;
    const uint32_t stamp = NextStamp();
    Cell3 lo, hi;
    if (!Span(box, lo, hi)) {
        for (uint32_t i = 0; i < items_.size(); ++i)
            if (items_[i].state != 0 && items_[i].fat.Overlaps(box)) f(*items_[i].solid);
        return;
    }
    for (int32_t x = lo.x; x <= hi.x; ++x)
        for (int32_t y = lo.y; y <= hi.y; ++y)
            for (int32_t z = lo.z; z <= hi.z; ++z)
                if (Bucket* b = Lookup({x, y, z}))
                    for (uint32_t i : b->items) {
                        Item& it = items_[i];
                        if (it.stamp == stamp || !it.fat.Overlaps(box)) continue;
                        it.stamp = stamp;
                        f(*it.solid);
                    }
    for (uint32_t i : big_)
        if (items_[i].fat.Overlaps(box)) f(*items_[i].solid);
}

template <class F> void TriggerBroadphase::Along(Vec3 from, Vec3 to, float radius, F&& f) {
    if (!anyFiled_) return;
    const Vec3 d = to - from;
    // The part of the segment inside the grown extent of everything filed.
    float t0 = 0, t1 = 1;
    const float r = radius > 0 ? radius : 0;
    const float lo3[3] = {extent_.min.x - r, extent_.min.y - r, extent_.min.z - r};
    const float hi3[3] = {extent_.max.x + r, extent_.max.y + r, extent_.max.z + r};
    const float o3[3] = {from.x, from.y, from.z}, d3[3] = {d.x, d.y, d.z};
    for (int i = 0; i < 3; ++i) {
        if (d3[i] == 0) {
            if (o3[i] < lo3[i] || o3[i] > hi3[i]) return;
            continue;
        }
        float a = (lo3[i] - o3[i]) / d3[i], b = (hi3[i] - o3[i]) / d3[i];
        if (a > b) std::swap(a, b);
        t0 = a > t0 ? a : t0;
        t1 = b < t1 ? b : t1;
        if (t0 > t1) return;
    }
    const uint32_t stamp = NextStamp();
    float closest = 2;
    for (uint32_t i : big_) {
        items_[i].stamp = stamp;
        closest = f(*items_[i].solid);
    }
    // Pieces no longer than a cell, in order from the start: a hit before a piece ends the walk. A long
    // walk past few solids tests them all instead.
    const float span = (t1 - t0) * d.Length();
    int pieces = int(span * invCell_) + 1;
    pieces = pieces > 4096 ? 4096 : pieces;
    if (size_t(pieces) * 4 > items_.size()) {
        for (uint32_t i = 0; i < items_.size(); ++i) {
            Item& it = items_[i];
            if (it.state != 1 || it.stamp == stamp) continue;
            if (!SegmentMeets(from, d, r, it.fat)) continue;
            closest = f(*it.solid);
        }
        return;
    }
    if (r == 0 && Walk(from, d, t0, t1, stamp, closest, f)) return;
    for (int k = 0; k < pieces; ++k) {
        const float a = t0 + (t1 - t0) * float(k) / float(pieces);
        const float b = t0 + (t1 - t0) * float(k + 1) / float(pieces);
        if (a > closest) return;
        const Vec3 p = from + d * a, q = from + d * b;
        Aabb piece{{std::min(p.x, q.x) - r, std::min(p.y, q.y) - r, std::min(p.z, q.z) - r},
                   {std::max(p.x, q.x) + r, std::max(p.y, q.y) + r, std::max(p.z, q.z) + r}};
        Cell3 lo, hi;
        if (!Span(piece, lo, hi)) {
            // A very wide sweep: every filed solid once.
            for (uint32_t i = 0; i < items_.size(); ++i)
                if (items_[i].state != 0 && items_[i].stamp != stamp) {
                    items_[i].stamp = stamp;
                    closest = f(*items_[i].solid);
                }
            return;
        }
        for (int32_t x = lo.x; x <= hi.x; ++x)
            for (int32_t y = lo.y; y <= hi.y; ++y)
                for (int32_t z = lo.z; z <= hi.z; ++z)
                    if (Bucket* bucket = Lookup({x, y, z}))
                        for (uint32_t i : bucket->items) {
                            Item& it = items_[i];
                            if (it.stamp == stamp || !it.fat.Overlaps(piece)) continue;
                            it.stamp = stamp;
                            closest = f(*it.solid);
                        }
    }
}

template <class F>
bool TriggerBroadphase::Walk(Vec3 from, Vec3 d, float t0, float t1, uint32_t stamp, float& closest, F& f) {
    const float o3[3] = {from.x, from.y, from.z}, d3[3] = {d.x, d.y, d.z};
    int32_t c[3], step[3];
    float next[3], delta[3];
    for (int i = 0; i < 3; ++i) {
        const float at = o3[i] + d3[i] * t0;
        const float cellF = std::floor(at * invCell_);
        if (!(std::fabs(cellF) < float(1 << 20))) return false;
        c[i] = int32_t(cellF);
        step[i] = d3[i] > 0 ? 1 : (d3[i] < 0 ? -1 : 0);
        if (step[i] == 0) {
            next[i] = delta[i] = 3.0e38f;
            continue;
        }
        const float edge = float(c[i] + (step[i] > 0 ? 1 : 0)) * cell_;
        next[i] = (edge - o3[i]) / d3[i];
        delta[i] = cell_ / std::fabs(d3[i]);
    }
    // Rounding at a cell's edge can make the walk one cell longer, never shorter: a bound on the steps.
    const float span = (t1 - t0) * d.Length();
    const int64_t limit = int64_t(span * invCell_) * 3 + 6;
    float enter = t0;
    for (int64_t n = 0; n < limit && enter <= t1 && enter <= closest; ++n) {
        if (Bucket* b = Lookup({c[0], c[1], c[2]}))
            for (uint32_t i : b->items) {
                Item& it = items_[i];
                if (it.stamp == stamp) continue;
                it.stamp = stamp;
                if (SegmentMeets(from, d, 0, it.fat)) closest = f(*it.solid);
            }
        const int k = next[0] < next[1] ? (next[0] < next[2] ? 0 : 2) : (next[1] < next[2] ? 1 : 2);
        enter = next[k];
        c[k] += step[k];
        next[k] += delta[k];
    }
    return true;
}

} // namespace cv
