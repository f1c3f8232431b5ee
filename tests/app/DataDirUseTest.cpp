// Which data directory each mode plays on, and what it does with folders and files it is given: the demo
// modes never touch the player's save unless pointed at one, a killed driver session's folder is cleared by
// the next one, a settings file the player names must be a readable file, and a read-only save is read.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/store/DataDirLock.h"
#include "engine/store/PrefsStore.h"
#include "tests/app/Subprocess.h"
#include "tests/app/TempFolder.h"

namespace cv {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::Subprocess;
using testing::TempFolder;

std::vector<std::string> Entries(const fs::path& dir) {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec))
        out.push_back(e.path().filename().string());
    return out;
}

int SavedInt(const fs::path& dir, const char* key) {
    PrefsStore s;
    s.Open(dir);
    return s.GetInt(key, -1);
}

// The headless demo with an empty home and no data directory named: it plays, and leaves nothing behind,
// neither in the player's data directory nor in the temporary folder.
TEST(DataDirUse, TheHeadlessDemoPlaysOnAThrowAwaySave) {
    TempFolder root("demo");
    const fs::path home = root.Path() / "home", tmp = root.Path() / "tmp", mine = root.Path() / "mine";
    fs::create_directories(home);
    fs::create_directories(tmp);
    const std::map<std::string, std::string> env = {
        {"HOME", home.string()}, {"TMPDIR", tmp.string()}, {"CASHVAN_DATA_DIR", ""}, {"XDG_DATA_HOME", ""}};
    const std::vector<std::string> demo = {CASHVAN_BINARY, "--headless", "--fast", "--level", "0"};

    Subprocess::Result r = Subprocess::Run(demo, "", env);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("level 0 COMPLETED"), std::string::npos) << r.out;
    EXPECT_FALSE(fs::exists(home / ".local")) << "the player's data directory was written";
    EXPECT_TRUE(Entries(tmp).empty()) << "the throw-away directory stayed: " << Entries(tmp).front();

    // Pointed at a directory, by option or by the environment, it plays on it.
    std::vector<std::string> withDir = demo;
    withDir.insert(withDir.end(), {"--data-dir", mine.string()});
    r = Subprocess::Run(withDir, "", env);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(SavedInt(mine, "AllCash"), 5000);
    std::map<std::string, std::string> envDir = env;
    envDir["CASHVAN_DATA_DIR"] = mine.string();
    r = Subprocess::Run(demo, "", envDir);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(SavedInt(mine, "AllCash"), 10000);
    EXPECT_FALSE(fs::exists(home / ".local"));

    r = Subprocess::Run({CASHVAN_BINARY, "--help"}, "", env);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.out.find("--headless and --screenshot play on a\nthrow-away data directory"),
              std::string::npos)
        << r.out;
}

// A driver session killed with -9 cannot remove its temporary folder: the next session does. A folder of
// that name without a lock file may be a session of an older build that is still running: it stays.
TEST(DataDirUse, ADriverSessionClearsTheFoldersOfKilledOnes) {
    TempFolder tmp("stale");
    const std::map<std::string, std::string> env = {{"TMPDIR", tmp.Str()}};
    {
        Subprocess killed({CASHVAN_BINARY, "drive"}, env);
        killed.Write("setpref a int 1\n");
        ASSERT_TRUE(killed.ReadLine().has_value());
        killed.Kill9();
    }
    std::vector<std::string> left = Entries(tmp.Path());
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].rfind("cashvan-drive-", 0), 0u) << left[0];
    EXPECT_TRUE(fs::exists(tmp.Path() / left[0] / DataDirLock::kFileName));
    fs::create_directories(tmp.Path() / "cashvan-drive-olderb");

    Subprocess live({CASHVAN_BINARY, "drive"}, env);
    live.Write("pref a\n");
    auto answer = live.ReadLine();
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(json::parse(*answer)["value"], nullptr) << "a fresh installation";
    std::vector<std::string> now = Entries(tmp.Path());
    EXPECT_EQ(std::count(now.begin(), now.end(), left[0]), 0) << "the killed session's folder is gone";
    EXPECT_EQ(std::count(now.begin(), now.end(), "cashvan-drive-olderb"), 1);
    EXPECT_EQ(now.size(), 2u) << "the live session's own folder";

    // A second session while the first runs leaves the first's folder alone.
    Subprocess::Result second = Subprocess::Run({CASHVAN_BINARY, "drive"}, "get Scene.index\n", env);
    EXPECT_EQ(second.exitCode, 0) << second.err;
    live.Write("setpref b int 2\n");
    answer = live.ReadLine();
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(json::parse(*answer)["ok"], true) << *answer;
    EXPECT_EQ(live.Finish().exitCode, 0);
    EXPECT_EQ(Entries(tmp.Path()), std::vector<std::string>{"cashvan-drive-olderb"});
}

// A settings file the player names is read or refused with its name; it is never silently left out.
TEST(DataDirUse, ANamedSettingsFileMustBeAReadableFile) {
    TempFolder dir("settings");
    const fs::path folder = dir.Path() / "folder.json";
    fs::create_directories(folder);
    struct Case {
        std::string file;
        const char* reason;
    } cases[] = {
        {dir / "missing.json", "cannot open the file (No such file or directory)"},
        {folder.string(), "is a folder, not a file"},
        {"/dev/zero", "is not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        for (const auto& args :
             {std::vector<std::string>{CASHVAN_BINARY, "drive", "--settings", c.file},
              std::vector<std::string>{CASHVAN_BINARY, "--headless", "--fast", "--level", "0", "--data-dir",
                                       dir / "data", "--settings", c.file}}) {
            Subprocess::Result r = Subprocess::Run(args, "get Scene.index\n");
            EXPECT_EQ(r.exitCode, 1) << r.err;
            EXPECT_EQ(r.out, "");
            EXPECT_NE(r.err.find("cashvan: " + c.file + ": (whole file): " + c.reason), std::string::npos)
                << r.err;
        }
    }
}

// A save in a folder the game may read but not write is read, not ignored: the player's progress shows, the
// session runs on it with changes kept in memory, the save stays as it was, and the screen says why.
TEST(DataDirUse, AReadOnlySaveIsReadAndThePlayerIsTold) {
    TempFolder dir("readonly");
    const fs::path data = dir.Path() / "data";
    Subprocess::Result made = Subprocess::Run({CASHVAN_BINARY, "drive", "--data-dir", data.string()},
                                              "setpref AllCash int 5000\nsetpref level3 int 1\n");
    ASSERT_EQ(made.exitCode, 0) << made.err;
    const bool root = geteuid() == 0;
    // Root writes anywhere: the session then runs as nobody, to whom the root-owned folder is read-only.
    fs::permissions(dir.Path(), fs::perms(0755));
    if (!root) fs::permissions(data, fs::perms(0555));
    Subprocess::Result r = Subprocess::Run({CASHVAN_BINARY, "drive", "--data-dir", data.string()},
                                           "pref AllCash\npref level3\nframes 1\n"
                                           "get /SaveNotice/Message/Text.Text.text\n"
                                           "setpref AllCash int 7\npref AllCash\n",
                                           {}, root ? 65534 : -1);
    if (!root) fs::permissions(data, fs::perms(0755));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::vector<json> a;
    for (size_t at = 0, nl; (nl = r.out.find('\n', at)) != std::string::npos; at = nl + 1)
        a.push_back(json::parse(r.out.substr(at, nl - at)));
    ASSERT_EQ(a.size(), 6u) << r.out;
    EXPECT_EQ(a[0]["value"], (json{{"int", 5000}}));
    EXPECT_EQ(a[1]["value"], (json{{"int", 1}}));
    EXPECT_EQ(a[3]["value"].get<std::string>().rfind("progress cannot be saved: the save is read-only", 0),
              0u)
        << a[3].dump();
    EXPECT_EQ(a[4]["ok"], true) << "kept for this run";
    EXPECT_EQ(a[5]["value"], (json{{"int", 7}}));
    EXPECT_EQ(SavedInt(data, "AllCash"), 5000) << "the save is as it was";
}

} // namespace
} // namespace cv
