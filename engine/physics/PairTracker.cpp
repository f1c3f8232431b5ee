/*
 * Turns the touching pairs of each step into exit, enter and stay events by merging them with the
 * pairs kept from the step before. Begin and Add collect candidates, Commit does the merge, and
 * the caller confirms each enter with MarkEntered as it delivers it. A pair whose enter was not
 * confirmed ends without an exit.
 */
#include "engine/physics/PairTracker.h"

#include <algorithm>

namespace cv {

void PairTracker::Commit(std::vector<PhysicsEvent>& events, bool withStay) {
    // The merge needs key order, and the rank puts the speaker first among equal keys.
    std::sort(candidates_.begin(), candidates_.end(), [](const Candidate& x, const Candidate& y) {
        return x.key != y.key ? x.key < y.key : x.rank < y.rank;
    });
    next_.clear();
    enters_.clear();
    size_t i = 0, j = 0;
    while (i < pairs_.size() || j < candidates_.size()) {
        // pairs_ is in key order from the last Commit, so a kept key below the next candidate's
        // was not reported this step and has ended.
        if (j == candidates_.size() || (i < pairs_.size() && pairs_[i].key < candidates_[j].key)) {
            const Pair& p = pairs_[i++];
            if (p.entered) events.push_back({PhysicsEvent::Exit, p.key, p.a, p.b});
            continue;
        }
        const Candidate& c = candidates_[j];
        if (i < pairs_.size() && pairs_[i].key == c.key) {
            // The collider that spoke for the pair at its enter keeps speaking for it until its exit.
            const Pair& p = pairs_[i++];
            next_.push_back(p);
            // Its enter was not delivered last time, so it is offered again.
            if (!p.entered) enters_.push_back({PhysicsEvent::Enter, p.key, p.a, p.b});
        } else {
            next_.push_back({c.key, c.a, c.b, false});
            enters_.push_back({PhysicsEvent::Enter, c.key, c.a, c.b});
        }
        while (j < candidates_.size() && candidates_[j].key == c.key)
            ++j;
    }
    pairs_.swap(next_);
    // Held back until the merge is over, so that all exits come before them.
    events.insert(events.end(), enters_.begin(), enters_.end());
    if (withStay)
        for (const Pair& p : pairs_)
            events.push_back({PhysicsEvent::Stay, p.key, p.a, p.b});
}

PairTracker::Pair* PairTracker::Find(uint64_t key) {
    auto it = std::lower_bound(pairs_.begin(), pairs_.end(), key,
                               [](const Pair& p, uint64_t k) { return p.key < k; });
    return it != pairs_.end() && it->key == key ? &*it : nullptr;
}

const PairTracker::Pair* PairTracker::Find(uint64_t key) const {
    return const_cast<PairTracker*>(this)->Find(key);
}

bool PairTracker::MarkEntered(uint64_t key) {
    Pair* p = Find(key);
    if (!p) return false;
    p->entered = true;
    return true;
}

bool PairTracker::IsLive(uint64_t key) const {
    const Pair* p = Find(key);
    return p && p->entered;
}

void PairTracker::Remove(const Collider* c, std::vector<PhysicsEvent>& exits) {
    auto gone = [c](const Pair& p) { return p.a == c || p.b == c; };
    for (const Pair& p : pairs_)
        if (gone(p) && p.entered) exits.push_back({PhysicsEvent::Exit, p.key, p.a, p.b});
    // remove_if keeps the remaining order, which the binary search in Find relies on.
    pairs_.erase(std::remove_if(pairs_.begin(), pairs_.end(), gone), pairs_.end());
}

} // namespace cv
