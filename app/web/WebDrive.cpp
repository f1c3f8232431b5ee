// The automation protocol in the browser build: the page (or Node) calls cashvanDrive(line) and gets the
// answer line back synchronously, as `cashvan drive` answers on standard output. Only the test build has it.
#include <emscripten/emscripten.h>

#include <CLI/CLI.hpp>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/Driver.h"

namespace {

std::unique_ptr<cv::Driver> gDriver;
std::string gAnswer;

} // namespace

extern "C" {

// One command line in, its answer out (empty for blank and comment lines). The text stays valid until the
// next call. `quit` ends the session; lines after it are refused.
EMSCRIPTEN_KEEPALIVE const char* cashvan_drive_line(const char* line) {
    if (!gDriver) {
        gAnswer = R"({"ok":false,"error":"The driver session is not running."})";
        return gAnswer.c_str();
    }
    gAnswer = gDriver->Handle(line ? line : "");
    if (gDriver->Finished()) gDriver.reset();
    return gAnswer.c_str();
}

EMSCRIPTEN_KEEPALIVE int cashvan_drive_ready() {
    return gDriver != nullptr;
}
}

// The module's arguments are those of `cashvan drive`; the content is the preloaded /content folder.
int main(int argc, char** argv) {
    setenv("CASHVAN_CONTENT_DIR", "/content", 0);
    CLI::App cli{"Cash Van automation protocol (browser build)", "cashvan drive"};
    cv::DriverOptions opts;
    cli.add_option("--data-dir", opts.dataDir, "Data directory (default: a fresh temporary one)");
    cli.add_option("--fps", opts.fps, "Frames per second of the virtual clock")->check(CLI::PositiveNumber);
    cli.add_option("--seed", opts.seed, "Seed of every random draw");
    cli.add_option("--settings", opts.settingsFile, "A settings file over the defaults");
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return cli.exit(e);
    }
    try {
        gDriver = std::make_unique<cv::Driver>(opts);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "cashvan: %s\n", e.what());
        return 1;
    }
    return 0;
}
