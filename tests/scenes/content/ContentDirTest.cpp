// Finding the content folder from the environment or the running program's place, installed or in a build
// tree, and saying where it looked when it is nowhere.
#include "game/scenes/content/ContentDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <unistd.h>

namespace cv::content {
namespace {

namespace fs = std::filesystem;

class ContentDirFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("cashvan-contentdir-" + std::to_string(::getpid()));
        fs::create_directories(root_);
        if (const char* v = std::getenv("CASHVAN_CONTENT_DIR")) saved_ = v;
        ::unsetenv("CASHVAN_CONTENT_DIR");
    }
    void TearDown() override {
        if (saved_)
            ::setenv("CASHVAN_CONTENT_DIR", saved_->c_str(), 1);
        else
            ::unsetenv("CASHVAN_CONTENT_DIR");
        fs::remove_all(root_);
    }
    void MakeContent(const fs::path& dir) {
        fs::create_directories(dir);
        std::ofstream(dir / "world.json") << "{}";
    }
    fs::path root_;
    std::optional<std::string> saved_;
};

TEST_F(ContentDirFixture, InstalledAndBuildTreeLayouts) {
    const fs::path usr = root_ / "usr";
    MakeContent(usr / "share" / "cashvan");
    // bin/ of a prefix, and games/ as a Debian package keeps the program.
    EXPECT_EQ(ContentDirFor(usr / "bin" / "cashvan"), usr / "share" / "cashvan");
    EXPECT_EQ(ContentDirFor(usr / "games" / "cashvan"), usr / "share" / "cashvan");

    MakeContent(root_ / "game" / "content");
    EXPECT_EQ(ContentDirFor(root_ / "game" / "bin" / "cashvan"), root_ / "game" / "content");
    MakeContent(root_ / "repo" / "content");
    EXPECT_EQ(ContentDirFor(root_ / "repo" / "build" / "asan" / "cashvan"), root_ / "repo" / "content");

    // An installed tree wins over a content folder that happens to sit next to it.
    MakeContent(usr / "content");
    EXPECT_EQ(ContentDirFor(usr / "bin" / "cashvan"), usr / "share" / "cashvan");
}

TEST_F(ContentDirFixture, AFolderWithoutTheWorldFileIsNotTaken) {
    fs::create_directories(root_ / "other" / "content");
    fs::create_directories(root_ / "other" / "share" / "cashvan");
    EXPECT_EQ(ContentDirFor(root_ / "other" / "bin" / "cashvan"), fs::path());
    EXPECT_EQ(ContentDirFor(fs::path()), fs::path());
    EXPECT_TRUE(ContentPlacesFor(fs::path()).empty());
}

TEST_F(ContentDirFixture, EnvironmentWins) {
    ::setenv("CASHVAN_CONTENT_DIR", root_.c_str(), 1);
    EXPECT_EQ(ContentDir(), root_);
    ::setenv("CASHVAN_CONTENT_DIR", "", 1);
    // An empty value counts as unset; the test binary lives in the build tree of this source.
    EXPECT_TRUE(fs::exists(ContentDir() / "world.json"));
}

} // namespace
} // namespace cv::content
