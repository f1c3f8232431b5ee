// The player's own game in the window keeps its saves, log and navigation mesh cache in the XDG folders,
// moves what an older version left beside the saves once, and keeps everything in one folder when one is
// named. Runs the real window under a virtual X server; skipped where xvfb-run or the window build is
// missing.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tests/app/Subprocess.h"
#include "tests/app/TempFolder.h"

namespace cv {
namespace {

namespace fs = std::filesystem;
using testing::Subprocess;
using testing::TempFolder;

std::vector<std::string> Files(const fs::path& dir) {
    std::vector<std::string> out;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (it->is_regular_file()) out.push_back(fs::relative(it->path(), dir).string());
    return out;
}

class PlayerPlaces : public ::testing::Test {
  protected:
    void SetUp() override {
        Subprocess::Result probe =
            Subprocess::Run({CASHVAN_BINARY, "--data-dir", (t_.Path() / "probe").string()}, "",
                            {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"ASAN_OPTIONS", "detect_leaks=0"}});
        if (probe.exitCode != 2 || std::system("command -v xvfb-run > /dev/null 2>&1") != 0)
            GTEST_SKIP() << "needs xvfb-run and the window build";
        std::ofstream(t_.Path() / "script.txt") << "level 0\nwaitscene 3 60\nframes 5\nquit\n";
        home_ = t_.Path() / "home";
        fs::create_directories(home_);
    }
    // Plays into level 0 and quits; the window's exit code. `env` over a bare player's environment.
    int Play(std::map<std::string, std::string> env) {
        env.emplace("HOME", home_.string());
        env.emplace("CASHVAN_SCRIPT", (t_.Path() / "script.txt").string());
        env.emplace("ASAN_OPTIONS", "detect_leaks=0");
        for (const char* v : {"CASHVAN_DATA_DIR", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"})
            env.emplace(v, "");
        last_ =
            Subprocess::Run({"/usr/bin/env", "xvfb-run", "-a", "-n", std::to_string(100 + ::getpid() % 800),
                             "-s", "-screen 0 1280x720x24", CASHVAN_WINDOW_TEST_BINARY},
                            "", env);
        return last_.exitCode;
    }
    TempFolder t_{"places"};
    fs::path home_;
    Subprocess::Result last_;
};

TEST_F(PlayerPlaces, SavesLogAndCacheEachInTheirXdgFolder) {
    const fs::path data = t_.Path() / "xdg-data" / "cashvan", state = t_.Path() / "xdg-state" / "cashvan",
                   cache = home_ / ".cache" / "cashvan";
    // What an older version left: its log and navigation mesh cache beside the saves.
    fs::create_directories(data / "navmesh");
    std::ofstream(data / "cashvan.log") << "an older version's log\n";
    std::ofstream(data / "navmesh" / "older.bin") << "older tiles";
    const std::map<std::string, std::string> xdg = {{"XDG_DATA_HOME", (t_.Path() / "xdg-data").string()},
                                                    {"XDG_STATE_HOME", (t_.Path() / "xdg-state").string()}};

    ASSERT_EQ(Play(xdg), 0) << last_.err;
    EXPECT_TRUE(fs::exists(data / "prefs.sqlite3"));
    EXPECT_FALSE(fs::exists(data / "cashvan.log"));
    EXPECT_FALSE(fs::exists(data / "navmesh"));
    const std::string log = TempFolder::Read(state / "cashvan.log");
    EXPECT_NE(log.find("Moved the log of an older version from " + (data / "cashvan.log").string() + " to " +
                       (state / "cashvan.log.old").string()),
              std::string::npos)
        << log;
    EXPECT_NE(
        log.find("Moved the navigation mesh cache of an older version from " + (data / "navmesh").string()),
        std::string::npos)
        << log;
    EXPECT_EQ(TempFolder::Read(state / "cashvan.log.old"), "an older version's log\n");
    // The gameplay scene's mesh was written beside the one that was moved.
    const std::vector<std::string> cached = Files(cache / "navmesh");
    EXPECT_GE(cached.size(), 2u) << (cached.empty() ? "nothing" : cached.front());
    EXPECT_EQ(TempFolder::Read(cache / "navmesh" / "older.bin"), "older tiles");

    // Once: the next start has nothing to move.
    ASSERT_EQ(Play(xdg), 0) << last_.err;
    EXPECT_EQ(TempFolder::Read(state / "cashvan.log").find("Moved"), std::string::npos);
    EXPECT_FALSE(fs::exists(home_ / ".local")) << "the XDG folders named were used, not the defaults";
}

TEST_F(PlayerPlaces, ANamedDataDirectoryHoldsEverything) {
    const fs::path one = t_.Path() / "one";
    ASSERT_EQ(Play({{"CASHVAN_DATA_DIR", one.string()}}), 0) << last_.err;
    EXPECT_TRUE(fs::exists(one / "prefs.sqlite3"));
    EXPECT_TRUE(fs::exists(one / "cashvan.log"));
    EXPECT_FALSE(Files(one / "navmesh").empty());
    for (const std::string& f : Files(home_))
        EXPECT_EQ(f.find("cashvan"), std::string::npos) << "written in the home folder: " << f;
}

} // namespace
} // namespace cv
