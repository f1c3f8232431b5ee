#pragma once
// What the whole-game benchmarks share: a scratch data directory, the game wired into an engine with a chosen
// amount of traffic, and a child run of the `cashvan` binary measured from outside (wall time, peak memory).
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "game/scenes/content/WorldContent.h"

namespace cv::bench {

// A temporary directory, removed with the object.
class TempDir {
  public:
    explicit TempDir(const std::string& prefix = "cashvan-bench");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& Path() const { return path_; }
    bool Ok() const { return !path_.empty(); }

  private:
    std::filesystem::path path_;
};

// An engine with the game's content and services, saving into its own scratch directory (the navmesh cache
// lands there too).
class GameRig {
  public:
    GameRig();
    Engine& engine() { return *engine_; }
    const std::filesystem::path& DataDir() const { return dir_.Path(); }

    // Rebuilds the traffic of the world content with `cars` cars in all. Up to the content's own number they
    // are the loops' own cars on the roads (shared out over the loops by length). The rest run on copies of
    // the loops lifted kLayerHeight above the roads per layer, evenly spaced at most one per kLaneMetres:
    // they cost what a car costs (moving, its body and stop zone, the trigger tests) without blocking the
    // roads, so the van plays the level as it would with the content's traffic. Takes effect at the next load
    // of the gameplay scene.
    void SetTrafficCars(int cars);
    static constexpr float kLaneMetres = 10.0f;
    static constexpr float kLayerHeight = 4.0f;

  private:
    TempDir dir_;
    std::unique_ptr<Engine> engine_;
    std::vector<content::TrafficPath> loops_; // the traffic as loaded
};

// One finished child process.
struct ChildRun {
    bool started = false;
    int exitCode = -1; // -1: killed by a signal or never started
    double wallSeconds = 0;
    long long forkedAtNs = 0; // steady_clock (the monotonic clock) just before the fork
    double peakMB = 0;        // peak resident memory of the child's program, in MB (2^20 bytes)
    double maxrssMB = 0; // ru_maxrss from wait4: also counts the child's copy of this process before exec
    std::string out;     // standard output
    std::string err;     // standard error
};

// Runs argv[0] (a path) with the extra environment variables, waits for it and reads its resource use.
ChildRun RunChild(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env = {});

// The `cashvan` binary: $CASHVAN_BIN, or the one built next to this benchmark binary. Empty when missing.
std::string CashvanBinary();
// The same program with the test players linked in (`cashvan-testplay`, which follows $CASHVAN_SCRIPT):
// $CASHVAN_TESTPLAY_BIN, or the one built next to this benchmark binary. Empty when missing.
std::string TestPlayBinary();
// An executable on PATH, or empty.
std::string FindOnPath(const std::string& name);

// Resident memory of this process now, and its peak so far, in MB.
double ResidentMB();
double PeakResidentMB();

} // namespace cv::bench
