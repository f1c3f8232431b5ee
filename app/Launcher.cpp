#include "app/Launcher.h"

#include <CLI/CLI.hpp>

#include <iostream>

#include "app/Driver.h"
#include "app/Headless.h"
#include "app/WindowMode.h"
#include "engine/store/DataDir.h"

namespace cv {

int RunLauncher(int argc, char** argv) {
    CLI::App cli{"Cash Van: drive the cash van through ten levels of pick-ups and drop-offs against the clock.\n"
                 "  cashvan                      play in a window (needs a display)\n"
                 "  cashvan --headless [--fast]  no window: the autopilot plays every level, one line per result\n"
                 "  cashvan drive                the automation protocol on standard input and output\n"
                 "  cashvan --screenshot FILE --after S [--level N]  save a picture of the running game",
                 "cashvan"};
    bool headless = false, fast = false;
    std::string screenshot, dataDir, settings;
    double after = 3.0;
    int level = -1;
    cli.add_flag("--headless", headless, "Run without a window; the autopilot plays the levels in turn");
    cli.add_flag("--fast", fast, "With --headless: as fast as the machine allows instead of real time");
    cli.add_option("--screenshot", screenshot, "Save a PNG of the running game to FILE and exit");
    cli.add_option("--after", after, "With --screenshot: seconds of play before the picture");
    cli.add_option("--level", level, "With --screenshot or --headless: start in this level (0-9)")->check(CLI::Range(0, 9));
    cli.add_option("--data-dir", dataDir, "Where saved values and logs live (default: the user's data directory)");
    cli.add_option("--settings", settings, "A settings file over the defaults");

    DriverOptions drive;
    CLI::App* driveCmd = cli.add_subcommand("drive", "Automation protocol: commands on standard input, one JSON answer line each");
    driveCmd->add_option("--data-dir", drive.dataDir, "Data directory (default: a fresh temporary one, removed at exit)");
    driveCmd->add_option("--fps", drive.fps, "Frames per second of the virtual clock")->check(CLI::PositiveNumber);
    driveCmd->add_option("--seed", drive.seed, "Seed of every random draw");
    driveCmd->add_option("--settings", drive.settingsFile, "A settings file over the defaults");

    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return cli.exit(e);
    }
    if (dataDir.empty()) dataDir = DefaultDataDir().string();
    try {
        if (*driveCmd) {
            Driver d(drive);
            return d.Run(std::cin, std::cout);
        }
        if (headless) return RunHeadless(HeadlessOptions{dataDir, settings, fast, level});
        return RunWindow(WindowOptions{dataDir, settings, screenshot, after, level});
    } catch (const std::exception& e) {
        std::cerr << "cashvan: " << e.what() << "\n";
        return 1;
    }
}

} // namespace cv
