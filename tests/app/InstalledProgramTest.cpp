// The program as a packager installs it: it names its version, finds its content from its own folder
// wherever that is, and says where it looked when the content is not there.
#include <gtest/gtest.h>

#include <filesystem>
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

// The built program at `to`: a hard link where the file system allows one (the program is large), else a
// copy.
void PlaceProgram(const fs::path& to) {
    fs::create_directories(to.parent_path());
    std::error_code ec;
    fs::create_hard_link(CASHVAN_BINARY, to, ec);
    if (ec) fs::copy_file(CASHVAN_BINARY, to, fs::copy_options::overwrite_existing);
}

// What `git describe` says of a checkout names its commit last: "v1.0-3-gabc1234", "abc1234", either with
// "-dirty". Empty when the text is none of these.
std::string DescribedCommit(std::string described) {
    if (described.ends_with("-dirty")) described.resize(described.size() - 6);
    const size_t g = described.rfind("-g");
    std::string hash = g == std::string::npos ? described : described.substr(g + 2);
    const bool hex = hash.size() >= 7 && hash.size() <= 40 &&
                     hash.find_first_not_of("0123456789abcdef") == std::string::npos;
    return hex ? hash : std::string();
}

TEST(InstalledProgram, VersionIsTheProjectsAndTheCheckoutsDescription) {
    Subprocess::Result r = Subprocess::Run({CASHVAN_BINARY, "--version"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string head = std::string("cashvan ") + CASHVAN_PROJECT_VERSION;
    ASSERT_TRUE(r.out == head + "\n" || (r.out.starts_with(head + " (") && r.out.ends_with(")\n"))) << r.out;
    EXPECT_NE(Subprocess::Run({CASHVAN_BINARY, "--help"}).out.find("--version"), std::string::npos);
    if (!fs::exists(fs::path(CASHVAN_SOURCE_DIR) / ".git")) return; // a source tarball has no history
    ASSERT_NE(r.out, head + "\n") << "a git checkout is described";
    const std::string described = r.out.substr(head.size() + 2, r.out.size() - head.size() - 4);
    const std::string commit = DescribedCommit(described);
    ASSERT_FALSE(commit.empty()) << described;
    Subprocess::Result known = Subprocess::Run(
        {"/usr/bin/env", "git", "-C", CASHVAN_SOURCE_DIR, "cat-file", "-e", commit + "^{commit}"});
    EXPECT_EQ(known.exitCode, 0) << commit << " is not a commit of " << CASHVAN_SOURCE_DIR << ": "
                                 << known.err;
}

TEST(InstalledProgram, ContentIsFoundBesideTheProgramOrTheSearchIsNamed) {
    TempFolder t("installed");
    const fs::path prefix = t.Path() / "opt" / "game";
    const fs::path program = prefix / "bin" / "cashvan";
    PlaceProgram(program);
    const fs::path elsewhere = t.Path() / "cwd";
    fs::create_directories(elsewhere);
    const std::map<std::string, std::string> env = {{"CASHVAN_CONTENT_DIR", ""}, {"CASHVAN_DATA_DIR", ""}};

    Subprocess::Result r =
        Subprocess::Run({program.string(), "--headless", "--fast", "--level", "0"}, "", env);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    const std::string want = "cashvan: cannot find the game's content (world.json): looked in " +
                             (prefix / "share" / "cashvan").string() + ", " + (prefix / "content").string() +
                             ", " + (t.Path() / "opt" / "content").string() +
                             "; set CASHVAN_CONTENT_DIR to the folder that holds it\n";
    EXPECT_NE(r.err.find(want), std::string::npos) << r.err;

    fs::create_directories(prefix / "share");
    fs::copy(fs::path(CASHVAN_SOURCE_DIR) / "content", prefix / "share" / "cashvan",
             fs::copy_options::recursive);
    r = Subprocess::Run({"/bin/sh", "-c", "cd \"$1\" && exec \"$2\" --headless --fast --level 0", "sh",
                         elsewhere.string(), program.string()},
                        "", env);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("level 0 COMPLETED"), std::string::npos) << r.out;
    EXPECT_TRUE(fs::is_empty(elsewhere)) << "the working folder is the player's, not the game's";
}

} // namespace
} // namespace cv
