// `cashvan_bench --soak [LEVELS]`: one process plays LEVELS levels back to back through the in-process driver
// (menu, level grid, autopilot, result-screen buttons) and reports its resident memory along the way, the
// results, and every error-log line that the game's flow does not explain.
#include "bench/SoakMain.h"

#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "app/Driver.h"
#include "bench/BenchSupport.h"
#include "bench/SoakRun.h"

namespace cv::bench {

namespace {

// Picks the levels after which memory is sampled. The last level always counts, so a run of 250
// samples after 10, 100 and 250, and a run of ten or fewer samples once, at its end.
bool Checkpoint(long played, long total) {
    return played == 10 || played == 100 || played == 500 || played == 1000 || played == total ||
           (played > 1000 && played % 1000 == 0);
}

} // namespace

// Returns 0 on a pass, 1 when a check failed and 2 when the game could not be walked on.
int RunSoak(long levels, double maxGrowthMB) {
    // Declaration order matters: locals are destroyed in reverse, so the session goes before the
    // driver it refers to, and the driver before the directory holding its saves and log.
    TempDir dir("cashvan-soak");
    DriverOptions o;
    o.dataDir = dir.Path().string();
    Driver driver(o);
    SoakSession session(driver);

    std::map<std::string, int> results, buttons;
    std::map<std::string, int> unexplained; // line -> count
    std::vector<std::pair<long, double>> rss;
    long noResult = 0, wrongLevel = 0;
    double gameSeconds = 0;
    auto t0 = std::chrono::steady_clock::now();
    std::printf("soak: %ld levels in one process (saves and log in %s, removed at the end)\n", levels,
                o.dataDir.c_str());
    std::fflush(stdout);
    try {
        for (long i = 0; i < levels; ++i) {
            SoakLevel run = session.PlayNext();
            // The session launches the game inside its first PlayNext, so the launch errors can
            // only be read after that call.
            if (i == 0)
                for (const auto& line : session.LaunchErrors())
                    ++unexplained[line];
            ++results[run.result];
            ++buttons[ButtonName(run.button)];
            gameSeconds += run.gameSeconds;
            if (run.result == "none") ++noResult;
            if (run.level != run.chosen) ++wrongLevel;
            for (const auto& line : run.unexplained) {
                // Only the first sighting of a line is printed here; repeats just raise its count
                // for the closing list.
                if (++unexplained[line] == 1)
                    std::printf("  level #%ld (level %d): unexplained error line: %s\n", i + 1, run.level,
                                line.c_str());
            }
            if (Checkpoint(i + 1, levels)) {
                rss.push_back({i + 1, ResidentMB()});
                double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
                std::printf(
                    "  after %5ld levels: resident %.2f MB (peak so far %.2f MB), %.0f s of wall time\n",
                    i + 1, rss.back().second, PeakResidentMB(), wall);
                std::fflush(stdout);
            }
        }
    } catch (const SoakError& e) {
        // The level that threw is in no tally, and the summary below is skipped.
        std::printf("soak: stopped: %s\n", e.what());
        return 2;
    }
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();

    std::printf("results:");
    for (auto& [k, v] : results)
        std::printf("  %s %d", k.c_str(), v);
    std::printf("\nbuttons:");
    for (auto& [k, v] : buttons)
        std::printf("  %s %d", k.c_str(), v);
    // Game time covers only the autopilot's play, while wall time also includes the launch and the
    // menus.
    std::printf("\n%.0f s of game time in %.0f s of wall time (%.0fx real time)\n", gameSeconds, wall,
                wall > 0 ? gameSeconds / wall : 0);

    // Growth from the first checkpoint on: by then every scene has been built and the navmesh is kept.
    double growth = 0;
    // With a single sample growth stays 0. Sample counts strictly increase, so the division is
    // never by zero: 200 MB after 10 levels and 203 MB after 310 give +3 MB, or 3 / 300 * 100 = 1
    // MB per 100 levels.
    if (rss.size() >= 2) {
        growth = rss.back().second - rss.front().second;
        std::printf(
            "resident memory: %.2f MB after %ld levels, %.2f MB after %ld: growth %+.2f MB (%+.3f MB per "
            "100 levels)\n",
            rss.front().second, rss.front().first, rss.back().second, rss.back().first, growth,
            growth / double(rss.back().first - rss.front().first) * 100);
    }
    std::printf("error lines the game's flow does not explain: %zu distinct\n", unexplained.size());
    for (auto& [line, n] : unexplained)
        std::printf("  %dx %s\n", n, line.c_str());

    // A level the autopilot lost still passes, since only a missing result screen counts against
    // the run. Shrinking memory gives a negative growth.
    bool ok = noResult == 0 && wrongLevel == 0 && unexplained.empty() && growth <= maxGrowthMB;
    // Unexplained lines also fail the run but get no FAIL line, as they are listed just above.
    if (noResult) std::printf("FAIL: %ld level(s) showed no result screen\n", noResult);
    if (wrongLevel)
        std::printf("FAIL: %ld level(s) opened on another level than the one chosen\n", wrongLevel);
    if (growth > maxGrowthMB) std::printf("FAIL: memory grew by more than %.1f MB\n", maxGrowthMB);
    std::printf("soak: %s\n", ok ? "passed" : "FAILED");
    return ok ? 0 : 1;
}

} // namespace cv::bench
