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
    {"BM_HeadlessPlaythrough", false, 2000, "x real time", "x_realtime"},
    {"BM_RenderedFrameXvfb", true, kFrameBudgetMs, "ms"},
    {"BM_PeakResidentMemoryDuringPlay", true, 100, "MB", "peak_MB"},
    // From exec to the first frame of the window, and to the menu scene of `cashvan drive` (caches warm).
    {"BM_LaunchToFirstFrameXvfb", true, 150, "ms", "median_ms"},
    {"BM_LaunchToMenuDrive", true, 150, "ms", "median_ms"},
};

// The cost of a car stays flat as the town grows: a car added between kFlatFrom[1] and kFlatFrom[2] cars
// costs at most kFlatSlack times what one cost between kFlatFrom[0] and kFlatFrom[1].
inline constexpr double kFlatSlack = 1.1;
inline constexpr int kFlatFrom[3] = {20, 200, 2000};

// Against the peer engine's scene at the same number of traffic cars, in the same run: our gunfight frame at
// most this share of the peer's frame (none: no goal at that count).
struct PeerTarget {
    int cars;
    double maxShare;
    bool strictly; // below the share, not at it
};
inline constexpr PeerTarget kPeerTargets[] = {
    {0, 1.0, true}, {20, 1.0, true}, {200, 0, false}, {2000, 0.1, false}};

// The whole benchmark command, on 15 cores.
inline constexpr double kWholeRunSeconds = 120;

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
