// What a content or settings path may name: a file of reasonable size. Anything else is one ContentError
// that names the path, before any of it is read into memory.
#include "game/scenes/content/ContentError.h"
#include "game/scenes/content/JsonCheck.h"
#include "game/scenes/content/SettingsContent.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace cv::content {
namespace {

namespace fs = std::filesystem;

const std::string kDefaults = std::string(CASHVAN_SOURCE_DIR) + "/content/settings.json";

class ContentFileRead : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "cashvan-read-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    // The reason of the error a settings load with this user file gives, after checking it blames the file.
    std::string Refusal(const std::string& path, SettingsContent::UserFile need) {
        try {
            SettingsContent::Load(kDefaults, path, need);
        } catch (const ContentError& e) {
            EXPECT_EQ(e.File(), path);
            EXPECT_EQ(std::string(e.what()).rfind(path + ": (whole file): ", 0), 0u) << e.what();
            return e.Reason();
        } catch (const std::exception& e) {
            return std::string("not a ContentError: ") + e.what();
        }
        return "loaded";
    }
    fs::path dir_;
};

TEST_F(ContentFileRead, OnlyARegularFileOfReasonableSizeIsRead) {
    const fs::path big = dir_ / "big.json";
    {
        std::ofstream out(big, std::ios::binary);
        out << "{}" << std::string(JsonCheck::kMaxFileBytes, ' ');
    }
    const fs::path fifo = dir_ / "pipe.json"; // with no writer: opening it must not wait for one
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const fs::path folder = dir_ / "folder.json";
    fs::create_directory(folder);

    struct Case {
        std::string path;
        const char* reason;
    } cases[] = {
        {(dir_ / "missing.json").string(), "cannot open the file (No such file or directory)"},
        {folder.string(), "is a folder, not a file"},
        {"/dev/zero", "is not a regular file"},
        {fifo.string(), "is not a regular file"},
        {big.string(), "bytes long; at most 4194304 bytes are accepted"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string reason = Refusal(c.path, SettingsContent::UserFile::Required);
        EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
    }
}

// The data directory's own settings file is optional: only its absence means the defaults.
TEST_F(ContentFileRead, AnOptionalUserFileMayBeAbsentButNotBroken) {
    EXPECT_EQ(Refusal((dir_ / "settings.json").string(), SettingsContent::UserFile::Optional), "loaded");
    fs::create_directory(dir_ / "settings.json");
    EXPECT_EQ(Refusal((dir_ / "settings.json").string(), SettingsContent::UserFile::Optional),
              "is a folder, not a file");
}

TEST_F(ContentFileRead, AFileAtTheLimitIsRead) {
    const fs::path edge = dir_ / "edge.json";
    {
        std::ofstream out(edge, std::ios::binary);
        out << "{}" << std::string(JsonCheck::kMaxFileBytes - 2, ' ');
    }
    const std::string text = JsonCheck::ReadFile(edge.string());
    EXPECT_EQ(text.size(), JsonCheck::kMaxFileBytes);
    EXPECT_EQ(text.substr(0, 2), "{}");
}

} // namespace
} // namespace cv::content
