// One game per data directory: two copies on one save overwrote each other's writes. A second window,
// headless run or driver session on a directory in use says so and exits; the lock goes with the process
// that held it, however it ended.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "engine/store/DataDirLock.h"
#include "tests/app/Subprocess.h"
#include "tests/app/TempFolder.h"
#include "tests/support/DriveSession.h"

namespace cv {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::Subprocess;
using testing::TempFolder;

// The demo modes' own throw-away directory is not what these tests are about: a directory is always given.
const std::map<std::string, std::string> kNoDisplay = {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}};

TEST(OneGamePerDataDir, EveryModeIsRefusedOnADirectoryInUse) {
    TempFolder dir("lock");
    DataDirLock held;
    std::string why;
    ASSERT_EQ(held.Acquire(dir.Path(), why), DataDirLock::Result::Held) << why;
    const std::string bin = CASHVAN_BINARY;
    struct Case {
        const char* mode;
        std::vector<std::string> args;
    } cases[] = {
        {"window", {bin, "--data-dir", dir.Str()}},
        {"headless", {bin, "--headless", "--fast", "--level", "0", "--data-dir", dir.Str()}},
        {"driver", {bin, "drive", "--data-dir", dir.Str()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        Subprocess::Result r = Subprocess::Run(c.args, "get Scene.index\n", kNoDisplay);
        EXPECT_EQ(r.exitCode, 1) << r.err;
        EXPECT_EQ(r.out, "") << "nothing is played or answered";
        EXPECT_NE(r.err.find("another copy of the game (process " + std::to_string(getpid()) +
                             ") is using the data directory " + dir.Str()),
                  std::string::npos)
            << r.err;
    }
    // In one process too: a second session on the same directory is refused, the first goes on.
    DriverOptions o;
    o.dataDir = (dir.Path() / "inner").string();
    testing::DriveSession first(o);
    EXPECT_THROW(Driver{o}, std::runtime_error);
    EXPECT_EQ(first("get Scene.index"), -1);
}

// A lock file left by a process killed with -9 holds nothing: the next game takes the directory.
TEST(OneGamePerDataDir, ALockLeftByAKilledProcessIsFree) {
    TempFolder dir("killed");
    {
        Subprocess game({CASHVAN_BINARY, "drive", "--data-dir", dir.Str()});
        game.Write("setpref AllCash int 5000\n");
        auto answer = game.ReadLine();
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(json::parse(*answer)["ok"], true);
        DataDirLock probe;
        std::string why;
        EXPECT_EQ(probe.Acquire(dir.Path(), why), DataDirLock::Result::Taken);
        EXPECT_NE(why.find(std::to_string(game.Pid())), std::string::npos) << why;
        game.Kill9();
    }
    EXPECT_TRUE(fs::exists(dir.Path() / DataDirLock::kFileName)) << "the file stays; its lock does not";
    Subprocess::Result next =
        Subprocess::Run({CASHVAN_BINARY, "drive", "--data-dir", dir.Str()}, "pref AllCash\n");
    EXPECT_EQ(next.exitCode, 0) << next.err;
    EXPECT_EQ(next.out, R"({"ok":true,"value":{"int":5000}})"
                        "\n");
}

// A folder that cannot hold a lock file (nothing can be written there) is used without one.
TEST(OneGamePerDataDir, AFolderThatCannotHoldALockIsStillUsed) {
    TempFolder dir("nolock");
    const fs::path blocked = dir.Path() / "data";
    fs::create_directories(blocked / DataDirLock::kFileName / "a-folder-in-the-way");
    DataDirLock lock;
    std::string why;
    EXPECT_EQ(lock.Acquire(blocked, why), DataDirLock::Result::Unlockable);
    EXPECT_NE(why.find("cannot make the lock file"), std::string::npos) << why;
    DriverOptions o;
    o.dataDir = blocked.string();
    testing::DriveSession d(o);
    EXPECT_EQ(d("get Scene.index"), -1);
    bool said = false;
    for (const json& line : d("log"))
        said = said || line["text"].get<std::string>().find("running without the lock") != std::string::npos;
    EXPECT_TRUE(said);
}

} // namespace
} // namespace cv
