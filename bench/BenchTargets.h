#pragma once
// The performance goals, by benchmark name: what scripts/bench.sh prints next to each figure.
#include <cstring>
#include <string>

namespace cv::bench {

struct Target {
    const char* benchmark; // the full name in the report, arguments included
    bool atMost;           // the figure must stay at or below the limit (else at or above it)
    double limit;
    const char* unit;
    const char* counter = nullptr; // a user counter of the run; null: real time per iteration, in ms
};

// The frame budget at 60 frames a second.
inline constexpr double kFrameBudgetMs = 1000.0 / 60;

inline constexpr Target kTargets[] = {
    // Simulation with 20 traffic cars: at most 1% of the frame budget.
    {"BM_GunfightSimulationFrame/cars:20", true, kFrameBudgetMs * 0.01, "ms"},
    {"BM_GameplaySceneLoad/cached", true, 30, "ms"},
    {"BM_GameplaySceneLoad/in_process", true, 30, "ms"},
    {"BM_HeadlessPlaythrough", false, 1000, "x real time", "x_realtime"},
    {"BM_RenderedFrameXvfb", true, kFrameBudgetMs, "ms"},
    {"BM_PeakResidentMemoryDuringPlay", true, 100, "MB", "peak_MB"},
};

// The simulation grows no worse than linearly with traffic: a car added between the two largest car counts
// costs at most this many times what a car cost below them.
inline constexpr double kLinearSlack = 1.25;

// The soak run: resident memory may grow at most this much from its 10th level to its last.
inline constexpr double kSoakMaxGrowthMB = 8;

inline const Target* TargetFor(const std::string& name) {
    for (const auto& t : kTargets) {
        // A report name may carry suffixes such as "/real_time" or "/iterations:1".
        std::size_t n = std::strlen(t.benchmark);
        if (name.compare(0, n, t.benchmark) == 0 && (name.size() == n || name[n] == '/')) return &t;
    }
    return nullptr;
}

} // namespace cv::bench
