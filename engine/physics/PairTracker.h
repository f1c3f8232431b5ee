#pragma once
// Pairs of colliders that touch, kept from one physics step to the next; comparing a step's pairs with the
// previous step's gives enter, stay and exit (Bullet reports overlaps, not their beginnings and ends).
// A pair's key names it; several candidates with one key (shapes of one body) make one pair, so enter comes
// with the first shape and exit when the last one has left. The collider named at the enter names the pair
// until its exit.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace cv {

class Collider;

struct PhysicsEvent {
    enum Kind : uint8_t { Exit, Enter, Stay };
    Kind kind;
    uint64_t key;
    Collider* a;
    Collider* b;
};

class PairTracker {
public:
    void Begin() { candidates_.clear(); }
    // The candidate with the lowest rank speaks for its pair.
    void Add(uint64_t key, uint64_t rank, Collider* a, Collider* b) {
        candidates_.push_back({key, rank, a, b});
    }
    // Ends the step: appends this step's exits, then enters, then (withStay) one stay per pair.
    void Commit(std::vector<PhysicsEvent>& events, bool withStay);
    // An enter is delivered now; false when the pair ended meanwhile.
    bool MarkEntered(uint64_t key);
    // The pair still exists and its enter was delivered.
    bool IsLive(uint64_t key) const;
    // Drops the pairs that the collider speaks for; those whose enter was delivered become exits.
    void Remove(const Collider* c, std::vector<PhysicsEvent>& exits);
    size_t Size() const { return pairs_.size(); }

private:
    struct Candidate {
        uint64_t key, rank;
        Collider* a;
        Collider* b;
    };
    struct Pair {
        uint64_t key;
        Collider* a;
        Collider* b;
        bool entered;
    };
    Pair* Find(uint64_t key);
    const Pair* Find(uint64_t key) const;

    std::vector<Candidate> candidates_;
    std::vector<Pair> pairs_, next_;
    std::vector<PhysicsEvent> enters_;
};

} // namespace cv
