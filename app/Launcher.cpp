/*
 * Reads the command line and hands over to the drive protocol, the autopilot or the window,
 * returning that mode's exit code. Options are bound to local variables, which hold their final
 * values only after the parse. The drive subcommand is served first and takes its data directory
 * from its own options. The other modes first settle on a directory, either a throw-away one or
 * one held under a lock, and keep it until the mode returns.
 */
#include "app/Launcher.h"

#include <CLI/CLI.hpp>

#include <cstdlib>
#include <iostream>
#include <memory>

#include "BuildVersion.h"
#include "app/Driver.h"
#include "app/Headless.h"
#include "app/ScratchDir.h"
#include "app/window/WindowMode.h"
#include "engine/core/Log.h"
#include "engine/store/DataDirLock.h"
#include "engine/store/DataPlaces.h"

namespace cv {

namespace {
std::string VersionText() {
    std::string text = std::string("cashvan ") + CASHVAN_VERSION;
    // An empty describe text leaves out the brackets, so only the version number is shown.
    if (*CASHVAN_GIT_DESCRIBE) text += std::string(" (") + CASHVAN_GIT_DESCRIBE + ")";
    return text;
}
} // namespace

int RunLauncher(int argc, char** argv) {
    CLI::App cli{
        "Cash Van: drive the cash van through ten levels of pick-ups and drop-offs against the clock.\n"
        "  cashvan                      play in a window (needs a display)\n"
        "  cashvan --headless [--fast]  no window: the autopilot plays every level, one line per result\n"
        "  cashvan drive                the automation protocol on standard input and output\n"
        "  cashvan --screenshot FILE --after S [--level N]  save a picture of the running game\n"
        "The window keeps its saved values in the data directory ($CASHVAN_DATA_DIR, else\n"
        "$XDG_DATA_HOME/cashvan, else ~/.local/share/cashvan). --headless and --screenshot play on a\n"
        "throw-away data directory, removed at exit, unless --data-dir or CASHVAN_DATA_DIR is given.\n"
        "Only one game runs on a data directory at a time.",
        "cashvan"};
    cli.set_version_flag("--version", VersionText(), "Print the version and exit");
    bool headless = false, fast = false;
    std::string screenshot, dataDir, settings;
    double after = 3.0;
    int level = -1;
    cli.add_flag("--headless", headless, "Run without a window; the autopilot plays the levels in turn");
    cli.add_flag("--fast", fast, "With --headless: as fast as the machine allows instead of real time");
    cli.add_option("--screenshot", screenshot, "Save a PNG of the running game to FILE and exit");
    cli.add_option("--after", after, "With --screenshot: seconds of play before the picture");
    cli.add_option("--level", level, "With --screenshot or --headless: start in this level (0-9)")
        ->check(CLI::Range(0, 9));
    cli.add_option("--data-dir", dataDir,
                   "Where saved values and logs live (default: the user's data directory; with --headless or "
                   "--screenshot a throw-away one)");
    cli.add_option("--settings", settings, "A settings file over the defaults");

    // The subcommand fills a struct of its own, so its defaults stay apart from the variables of
    // the other modes.
    DriverOptions drive;
    CLI::App* driveCmd = cli.add_subcommand(
        "drive", "Automation protocol: commands on standard input, one JSON answer line each");
    driveCmd->add_option("--data-dir", drive.dataDir,
                         "Data directory (default: a fresh temporary one, removed at exit)");
    driveCmd->add_option("--fps", drive.fps, "Frames per second of the virtual clock")
        ->check(CLI::PositiveNumber);
    driveCmd->add_option("--seed", drive.seed, "Seed of every random draw");
    driveCmd->add_option("--settings", drive.settingsFile, "A settings file over the defaults");

    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // Help and version requests also arrive here as exceptions; exit() prints the fitting text
        // and gives 0 for them, and a non-zero code for a real mistake.
        return cli.exit(e);
    }
    try {
        if (*driveCmd) {
            Driver d(drive);
            return d.Run(std::cin, std::cout);
        }
        // The demo modes must not change a player's saved game, unless they are pointed at one.
        const char* envDir = std::getenv("CASHVAN_DATA_DIR");
        const bool demo = headless || !screenshot.empty();
        // Both holders are declared outside the branches below so that they last until the mode
        // has returned; inside a branch, the folder or the lock would be gone before the game
        // started.
        std::unique_ptr<ScratchDir> scratch;
        DataDirLock lock;
        // A variable that is set but empty counts as not set. Plain --headless therefore gets a
        // scratch folder, while --headless --data-dir d goes to the other branch and locks d.
        if (dataDir.empty() && demo && !(envDir && *envDir)) {
            scratch = std::make_unique<ScratchDir>("cashvan-demo", ScratchDir::ClearStale);
            if (scratch->Path().empty()) throw std::runtime_error("cannot make a throw-away data directory");
            dataDir = scratch->Path();
        } else {
            if (dataDir.empty()) {
                // A demo mode also comes through here when CASHVAN_DATA_DIR holds a value.
                const DataPlaces places = DataPlaces::Default();
                DataPlaces::Adopt(places);
                dataDir = places.data.string();
            }
            // A failure leaves as an exception and ends the launch in the catch below; a returned
            // note is only logged and the game still starts.
            if (std::string note = DataDirLock::AcquireOrThrow(lock, dataDir); !note.empty())
                Log::Error(note);
        }
        // With both --headless and --screenshot given, the autopilot runs and no picture is taken.
        if (headless) return RunHeadless(HeadlessOptions{dataDir, settings, fast, level});
        return RunWindow(WindowOptions{dataDir, settings, screenshot, after, level});
    } catch (const std::exception& e) {
        std::cerr << "cashvan: " << e.what() << "\n";
        return 1;
    }
}

} // namespace cv
