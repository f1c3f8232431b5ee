#pragma once
#include <random>

#include "engine/core/Engine.h"

namespace cv {

// Random draws of the game, seeded per engine (the driver's --seed), so runs repeat.
class Random {
public:
    // Uniform integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
    static int Range(int minInclusive, int maxExclusive) {
        if (maxExclusive <= minInclusive) return minInclusive;
        Engine* e = Engine::Current();
        std::uniform_int_distribution<int> d(minInclusive, maxExclusive - 1);
        if (e) return d(e->Rng());
        static std::mt19937 fallback(0);
        return d(fallback);
    }
};

} // namespace cv
