/*
 * Checks which folder cv::DefaultDataDir picks as the environment changes. The fixture snapshots
 * the variables before each test and puts them back afterwards, because the tests rewrite them for
 * the whole process.
 */
#include "engine/store/DataDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

class DataDirTest : public ::testing::Test {
  protected:
    static constexpr const char* kVars[] = {"CASHVAN_DATA_DIR", "XDG_DATA_HOME", "HOME"};

    void SetUp() override {
        for (const char* v : kVars) {
            const char* s = std::getenv(v);
            // Copied into a string, since a later setenv or unsetenv can invalidate the pointer
            // getenv returned.
            saved_.push_back(s ? std::optional<std::string>(s) : std::nullopt);
        }
    }
    void TearDown() override {
        for (std::size_t i = 0; i < saved_.size(); ++i)
            Put(kVars[i], saved_[i]);
    }
    static void Put(const char* name, const std::optional<std::string>& value) {
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }

    // Parallel to kVars by index; nullopt means the variable was unset, which Put restores
    // differently from an empty value.
    std::vector<std::optional<std::string>> saved_;
};

TEST_F(DataDirTest, EnvironmentDecidesInOrder) {
    using Opt = std::optional<std::string>;
    struct Case {
        Opt cashvan, xdg, home;
        std::string expected;
    };
    // An empty override counts as unset, and an empty or relative XDG folder gives way to HOME:
    // "relative/dir" with "/home/p" yields "/home/p/.local/share/cashvan".
    const std::vector<Case> cases = {
        {"/srv/cv", "/xdg", "/home/p", "/srv/cv"},
        {"", "/xdg", "/home/p", "/xdg/cashvan"},
        {std::nullopt, "/xdg", "/home/p", "/xdg/cashvan"},
        {std::nullopt, "", "/home/p", "/home/p/.local/share/cashvan"},
        {std::nullopt, "relative/dir", "/home/p", "/home/p/.local/share/cashvan"},
        {std::nullopt, std::nullopt, "/home/p", "/home/p/.local/share/cashvan"},
    };
    // Each row sets or unsets all three variables, so nothing carries over from the row before.
    for (const auto& c : cases) {
        Put("CASHVAN_DATA_DIR", c.cashvan);
        Put("XDG_DATA_HOME", c.xdg);
        Put("HOME", c.home);
        EXPECT_EQ(cv::DefaultDataDir().string(), c.expected)
            << "CASHVAN_DATA_DIR=" << c.cashvan.value_or("(unset)")
            << " XDG_DATA_HOME=" << c.xdg.value_or("(unset)");
    }
}

TEST_F(DataDirTest, WithoutHomeFallsBackToTheAccount) {
    unsetenv("CASHVAN_DATA_DIR");
    unsetenv("XDG_DATA_HOME");
    unsetenv("HOME");
    auto dir = cv::DefaultDataDir();
    EXPECT_FALSE(dir.empty());
    // The account's folder varies by machine, so only the ending is checked.
    EXPECT_TRUE(dir.string().ends_with("cashvan") || dir.string().ends_with("cashvan-data")) << dir;
}

} // namespace
