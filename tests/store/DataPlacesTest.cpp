// Where a run keeps its saves, log and caches: the XDG folders for the player's own game, one folder for a
// data directory that was named, and the files older versions left beside the saves moved once.
#include "engine/store/DataPlaces.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "tests/app/TempFolder.h"

namespace cv {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

class DataPlacesTest : public ::testing::Test {
  protected:
    static constexpr const char* kVars[] = {"CASHVAN_DATA_DIR", "XDG_DATA_HOME", "XDG_STATE_HOME",
                                            "XDG_CACHE_HOME", "HOME"};

    void SetUp() override {
        for (const char* v : kVars) {
            const char* s = std::getenv(v);
            saved_.push_back(s ? std::optional<std::string>(s) : std::nullopt);
        }
    }
    void TearDown() override {
        for (std::size_t i = 0; i < saved_.size(); ++i)
            Put(kVars[i], saved_[i]);
        DataPlaces::Adopt(std::nullopt);
        Log::Configure("", false); // lets go of a log file in a folder about to go
    }
    static void Put(const char* name, const std::optional<std::string>& value) {
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    static std::string Read(const fs::path& p) { return TempFolder::Read(p); }
    static void Write(const fs::path& p, const std::string& text) {
        fs::create_directories(p.parent_path());
        std::ofstream(p) << text;
    }

    std::vector<std::optional<std::string>> saved_;
};

TEST_F(DataPlacesTest, EnvironmentDecidesEachPlace) {
    using Opt = std::optional<std::string>;
    struct Case {
        Opt cashvan, data, state, cache, home;
        std::string wantData, wantState, wantCache;
    };
    const std::vector<Case> cases = {
        {"/srv/cv", "/xd", "/xs", "/xc", "/home/p", "/srv/cv", "/srv/cv", "/srv/cv"},
        {"", "/xd", "/xs", "/xc", "/home/p", "/xd/cashvan", "/xs/cashvan", "/xc/cashvan"},
        {std::nullopt, "/xd", std::nullopt, "", "/home/p", "/xd/cashvan", "/home/p/.local/state/cashvan",
         "/home/p/.cache/cashvan"},
        // A relative XDG folder is invalid and ignored.
        {std::nullopt, "rel/d", "rel/s", "rel/c", "/home/p", "/home/p/.local/share/cashvan",
         "/home/p/.local/state/cashvan", "/home/p/.cache/cashvan"},
        {std::nullopt, std::nullopt, std::nullopt, std::nullopt, "/home/p", "/home/p/.local/share/cashvan",
         "/home/p/.local/state/cashvan", "/home/p/.cache/cashvan"},
    };
    for (const auto& c : cases) {
        Put("CASHVAN_DATA_DIR", c.cashvan);
        Put("XDG_DATA_HOME", c.data);
        Put("XDG_STATE_HOME", c.state);
        Put("XDG_CACHE_HOME", c.cache);
        Put("HOME", c.home);
        const DataPlaces p = DataPlaces::Default();
        SCOPED_TRACE("CASHVAN_DATA_DIR=" + c.cashvan.value_or("(unset)") +
                     " XDG_DATA_HOME=" + c.data.value_or("(unset)"));
        EXPECT_EQ(p.data.string(), c.wantData);
        EXPECT_EQ(p.state.string(), c.wantState);
        EXPECT_EQ(p.cache.string(), c.wantCache);
    }
}

TEST_F(DataPlacesTest, WithoutHomeFallsBackToTheAccount) {
    for (const char* v : kVars)
        unsetenv(v);
    const DataPlaces p = DataPlaces::Default();
    EXPECT_FALSE(p.data.empty());
    EXPECT_TRUE(p.data.string().ends_with("cashvan") || p.data.string().ends_with("cashvan-data")) << p.data;
}

// Only the folder the launcher chose for the player's own game is split; any other data directory holds
// the run's log and caches itself, even when it is the same path spelt another way.
TEST_F(DataPlacesTest, OnlyTheAdoptedDataFolderIsSplit) {
    TempFolder t("places");
    const DataPlaces xdg{t.Path() / "share", t.Path() / "state", t.Path() / "cache"};
    fs::create_directories(xdg.data);
    EXPECT_EQ(DataPlaces::For(xdg.data.string()).state, xdg.data) << "nothing adopted yet";
    DataPlaces::Adopt(xdg);
    EXPECT_EQ(DataPlaces::For(xdg.data.string()).LogFile(), xdg.state / "cashvan.log");
    EXPECT_EQ(DataPlaces::For(xdg.data.string() + "/").NavMeshCache(), xdg.cache / "navmesh");
    EXPECT_EQ(DataPlaces::For((t.Path() / "x" / ".." / "share").string()).cache, xdg.cache);
    const fs::path other = t.Path() / "other";
    EXPECT_EQ(DataPlaces::For(other.string()).LogFile(), other / "cashvan.log");
    EXPECT_EQ(DataPlaces::For(other.string()).NavMeshCache(), other / "navmesh");
}

// The log and cache an older version left beside the saves go to their places when the log opens, with a
// line in the new log for each; the next start finds nothing to move.
TEST_F(DataPlacesTest, OldLogAndCacheMoveOnceWithALogLine) {
    TempFolder t("move");
    const DataPlaces xdg{t.Path() / "share", t.Path() / "state", t.Path() / "cache"};
    Write(xdg.data / "cashvan.log", "the older version's last run\n");
    Write(xdg.data / "navmesh" / "tile.bin", "tiles");
    Write(xdg.data / "prefs.sqlite3", "saves");
    DataPlaces::Adopt(xdg);

    Log::Configure(xdg.data.string(), false);
    Log::Info("first start");
    Log::Shutdown();
    EXPECT_FALSE(fs::exists(xdg.data / "cashvan.log"));
    EXPECT_FALSE(fs::exists(xdg.data / "navmesh"));
    EXPECT_TRUE(fs::exists(xdg.data / "prefs.sqlite3")) << "the saves stay where they are";
    EXPECT_EQ(Read(xdg.state / "cashvan.log.old"), "the older version's last run\n");
    EXPECT_EQ(Read(xdg.cache / "navmesh" / "tile.bin"), "tiles");
    std::string log = Read(xdg.state / "cashvan.log");
    EXPECT_NE(log.find("Moved the log of an older version from " + (xdg.data / "cashvan.log").string()),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("Moved the navigation mesh cache of an older version"), std::string::npos) << log;
    EXPECT_NE(log.find("first start"), std::string::npos);

    Log::Configure(xdg.data.string(), false);
    Log::Info("second start");
    Log::Shutdown();
    log = Read(xdg.state / "cashvan.log");
    EXPECT_EQ(log.find("Moved"), std::string::npos) << log;
    EXPECT_NE(log.find("second start"), std::string::npos);
    EXPECT_EQ(Read(xdg.cache / "navmesh" / "tile.bin"), "tiles");
}

TEST_F(DataPlacesTest, WhatCannotMoveStaysAndTheLogSaysWhy) {
    TempFolder t("stuck");
    // A file where the state folder should be: nothing can be made inside it.
    const DataPlaces xdg{t.Path() / "share", t.Path() / "state-is-a-file" / "cashvan", t.Path() / "cache"};
    Write(t.Path() / "state-is-a-file", "");
    Write(xdg.data / "cashvan.log", "old");
    // A cache in the new place already (an older version ran after this one): the newer one is kept.
    Write(xdg.data / "navmesh" / "old.bin", "old tiles");
    Write(xdg.cache / "navmesh" / "new.bin", "new tiles");

    std::vector<LogLine> said = xdg.MoveOldFiles();
    ASSERT_EQ(said.size(), 2u);
    EXPECT_TRUE(said[0].error);
    EXPECT_EQ(said[0].text.rfind("Could not move the old log " + (xdg.data / "cashvan.log").string(), 0), 0u)
        << said[0].text;
    EXPECT_EQ(Read(xdg.data / "cashvan.log"), "old");
    EXPECT_FALSE(said[1].error);
    EXPECT_EQ(said[1].text.rfind("Removed the old navigation mesh cache", 0), 0u) << said[1].text;
    EXPECT_FALSE(fs::exists(xdg.data / "navmesh"));
    EXPECT_EQ(Read(xdg.cache / "navmesh" / "new.bin"), "new tiles");
}

TEST_F(DataPlacesTest, OneFolderMovesNothing) {
    TempFolder t("one");
    const fs::path dir = t.Path() / "data";
    Write(dir / "cashvan.log", "last run");
    Write(dir / "navmesh" / "tile.bin", "tiles");
    EXPECT_TRUE(DataPlaces::OneFolder(dir).MoveOldFiles().empty());
    Log::Configure(dir.string(), false);
    Log::Info("this run");
    Log::Shutdown();
    EXPECT_EQ(Read(dir / "navmesh" / "tile.bin"), "tiles");
    EXPECT_NE(Read(dir / "cashvan.log").find("this run"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "cashvan.log.old"));
}

} // namespace
} // namespace cv
