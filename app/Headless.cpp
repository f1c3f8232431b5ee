/*
 * Plays levels without a window: one engine is built and set up, then an autopilot plays a range
 * of levels in turn on that same engine. Progress lines go to standard output, and the exit code
 * tells whether all of the range was completed.
 */
#include "app/Headless.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include <fmt/format.h>

#include "app/AutoPlayer.h"
#include "app/GameSetup.h"
#include "engine/core/Log.h"

namespace cv {

int RunHeadless(const HeadlessOptions& opts) {
    Log::Configure(opts.dataDir, false);
    EngineOptions eo;
    eo.dataDir = opts.dataDir;
    Engine engine(eo);
    SetUpGame(engine, GameSetupOptions{opts.dataDir, opts.settingsFile, true});
    AutoPlayer player(engine);
    // A level of -1 gives the range 0 to 9, while level 4 gives 4 to 4, a single run.
    int first = opts.level >= 0 ? opts.level : 0;
    int last = opts.level >= 0 ? opts.level : 9;
    // Flushed line by line, so that a program reading through a pipe sees progress while a level
    // is still running.
    auto say = [](const std::string& line) {
        std::fputs((line + "\n").c_str(), stdout);
        std::fflush(stdout);
    };
    int failures = 0;
    auto wall0 = std::chrono::steady_clock::now();
    if (!opts.fast) {
        // Real speed: each frame waits until the wall clock has caught up with the simulated one.
        player.SetAfterFrame([&] {
            auto due = wall0 + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                   std::chrono::duration<double>(engine.Clock().unscaledTime));
            std::this_thread::sleep_until(due);
        });
    }
    for (int level = first; level <= last; ++level) {
        LevelRun run = player.PlayLevel(level, say);
        say(fmt::format("level {} {} after {:.1f} s of game time", level,
                        run.completed ? "COMPLETED" : (run.failed ? "FAILED" : "UNFINISHED"), run.gameSeconds));
        if (!run.completed) ++failures;
    }
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    say(fmt::format("{} of {} levels completed; {:.1f} s of real time", last - first + 1 - failures, last - first + 1, wall));
    // 3 keeps uncompleted levels apart from 1, which RunLauncher returns for an exception.
    return failures == 0 ? 0 : 3;
}

} // namespace cv
