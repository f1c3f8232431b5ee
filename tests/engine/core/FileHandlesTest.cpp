// What the game hands to the programs it starts: the address opener left a zombie per opened address, and
// the browser it started inherited the game's log file. Every opener is reaped, and every file the game
// opens is close-on-exec.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Application.h"
#include "tests/app/TempFolder.h"
#include "tests/support/DriveSession.h"

namespace cv {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

std::set<int> OpenDescriptors() {
    std::set<int> out;
    for (const auto& e : fs::directory_iterator("/proc/self/fd"))
        out.insert(std::stoi(e.path().filename().string()));
    return out;
}

// Children of this process that have ended but were never waited for.
int Zombies() {
    int n = 0;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator("/proc", ec)) {
        std::ifstream in(e.path() / "stat");
        std::string stat;
        if (!std::getline(in, stat)) continue;
        auto close = stat.rfind(')');
        if (close == std::string::npos) continue;
        char state = 0;
        int ppid = 0;
        if (std::sscanf(stat.c_str() + close + 1, " %c %d", &state, &ppid) == 2 && state == 'Z' &&
            ppid == getpid())
            ++n;
    }
    return n;
}

// Runs `check` until it holds or five seconds pass; whether it held.
template <class F> bool Eventually(F check) {
    for (int i = 0; i < 500; ++i) {
        if (check()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return check();
}

class FileHandles : public ::testing::Test {
  protected:
    void SetUp() override {
        before_ = OpenDescriptors();
        opts_.dataDir = data_.Str();
    }
    TempFolder data_{"handles"};
    DriverOptions opts_;
    std::set<int> before_;
};

// A session that keeps every kind of file the game keeps open: log, lock, store, analytics.
void PlayABit(testing::DriveSession& d) {
    d("start");
    d("call UserConsent.Ok");
    d("seconds 1");
    d("call FireBaseInitialization.LogEvent \"kzt_level_0_completed\"");
    d("setpref AllCash int 5000");
    d("load 3");
    d("frames 5");
}

TEST_F(FileHandles, EveryFileTheGameOpensIsCloseOnExec) {
    testing::DriveSession d(opts_);
    PlayABit(d);
    ASSERT_TRUE(fs::exists(data_.Path() / "analytics.jsonl"));
    int checked = 0;
    for (int fd : OpenDescriptors()) {
        if (before_.count(fd)) continue;
        char target[512] = {};
        ssize_t n = readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), target, sizeof target - 1);
        int flags = fcntl(fd, F_GETFD);
        if (flags < 0) continue; // the directory listing's own descriptor, gone already
        ++checked;
        EXPECT_TRUE(flags & FD_CLOEXEC)
            << "descriptor " << fd << " (" << (n > 0 ? target : "?") << ") would be inherited";
    }
    EXPECT_GE(checked, 3) << "the log, the lock and the store at least";
}

TEST_F(FileHandles, TheAddressOpenerIsReapedAndInheritsNothing) {
    TempFolder bin("opener");
    const fs::path out = bin.Path() / "seen";
    fs::create_directories(out);
    {
        std::ofstream script(bin / "xdg-open");
        script << "#!/bin/sh\nls -l /proc/$$/fd > \"" << out.string() << "/$$.txt\" 2>&1\n";
    }
    fs::permissions(bin / "xdg-open", fs::perms(0755));
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (bin.Str() + ":" + oldPath).c_str(), 1);
    {
        testing::DriveSession d(opts_);
        PlayABit(d);
        d.engine().App().SetLaunchOpener(true);
        constexpr int kOpened = 5;
        for (int i = 0; i < kOpened; ++i)
            EXPECT_TRUE(d.engine().App().OpenURL("https://example.com/game" + std::to_string(i)));
        auto seen = [&] {
            int n = 0;
            for (const auto& e : fs::directory_iterator(out))
                n += fs::file_size(e.path()) > 0 ? 1 : 0;
            return n;
        };
        EXPECT_TRUE(Eventually([&] { return seen() == kOpened; })) << seen() << " of " << kOpened << " ran";
        EXPECT_TRUE(Eventually([] { return Zombies() == 0; })) << Zombies() << " openers were never reaped";
        for (const auto& e : fs::directory_iterator(out)) {
            const std::string fds = TempFolder::Read(e.path());
            for (const char* file :
                 {"cashvan.log", "cashvan.lock", "prefs.sqlite3", "analytics.jsonl", "navmesh"})
                EXPECT_EQ(fds.find(file), std::string::npos) << "the opener inherited " << file << ":\n"
                                                             << fds;
        }
    }
    setenv("PATH", oldPath.c_str(), 1);
}

} // namespace
} // namespace cv
