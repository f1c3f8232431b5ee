#pragma once
// Shared by the window tests: runs the game's test build (the real program with the test players linked in)
// under a virtual X server (its test script in $CASHVAN_SCRIPT plays it), reads the pictures and UI layouts
// the script saved, and reads saved values back through `cashvan drive`. Tests skip where xvfb-run or the
// window build is missing.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace windowtest {

namespace fs = std::filesystem;
using nlohmann::json;

struct Rgb {
    float r, g, b;
};

struct Picture {
    int w = 0, h = 0;
    std::vector<unsigned char> px;
    Rgb At(int x, int y) const {
        size_t i = (size_t(y) * size_t(w) + size_t(x)) * 3;
        return {px[i] / 255.0f, px[i + 1] / 255.0f, px[i + 2] / 255.0f};
    }
    // Spread of brightness over a coarse grid: a blank or single-colour frame has none.
    float Spread() const {
        float lo = 1, hi = 0;
        for (int y = 0; y < h; y += 17)
            for (int x = 0; x < w; x += 13) {
                Rgb c = At(x, y);
                float l = (c.r + c.g + c.b) / 3;
                lo = std::min(lo, l), hi = std::max(hi, l);
            }
        return hi - lo;
    }
};

inline std::optional<Picture> ReadPpm(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string magic;
    Picture p;
    int maxv = 0;
    if (!(in >> magic >> p.w >> p.h >> maxv) || magic != "P6" || maxv != 255) return std::nullopt;
    in.get();
    p.px.resize(size_t(p.w) * size_t(p.h) * 3);
    if (!in.read(reinterpret_cast<char*>(p.px.data()), std::streamsize(p.px.size()))) return std::nullopt;
    return p;
}

inline std::string Slurp(const fs::path& f) {
    std::ifstream in(f);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline bool HaveXvfb() {
    return std::system("command -v xvfb-run > /dev/null 2>&1") == 0;
}

class WindowHarness : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("cashvan-window-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        if (!HasFailure()) fs::remove_all(dir_);
    }
    // The binary's exit code; its standard error goes to err.txt.
    int RunBinary(const std::string& args, const std::string& env, bool display,
                  const std::string& binary = CASHVAN_WINDOW_TEST_BINARY) {
        // The desktop libraries (D-Bus, Mesa) keep allocations until exit; leak checks are for our own code.
        std::string cmd = "ASAN_OPTIONS=detect_leaks=0 " + env + " ";
        // Each test process looks for a free display from its own number on: tests run side by side.
        if (display)
            cmd +=
                "xvfb-run -a -n " + std::to_string(100 + ::getpid() % 800) + " -s '-screen 0 1280x720x24' ";
        cmd += binary + " --data-dir " + (dir_ / "data").string() + " " + args + " > " +
               (dir_ / "out.txt").string() + " 2> " + (dir_ / "err.txt").string();
        auto start = std::chrono::steady_clock::now();
        int rc = std::system(cmd.c_str());
        lastRunSeconds_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    }
    // Runs `script` (one command a line; $D in it stands for the test's directory with a trailing slash).
    int RunScript(std::string script, const std::string& env = "") {
        const std::string d = dir_.string() + "/";
        for (size_t at = script.find("$D"); at != std::string::npos; at = script.find("$D", at + d.size()))
            script.replace(at, 2, d);
        std::ofstream(dir_ / "script.txt") << script;
        int rc = RunBinary("", env + " CASHVAN_SCRIPT=" + (dir_ / "script.txt").string(), true);
        // How long the window played: the play tests' cost, for whoever budgets the suite.
        RecordProperty("window_seconds", std::to_string(int(std::lround(lastRunSeconds_))));
        return rc;
    }
    // Skips the test unless the binary has a window and a virtual display can be made.
    bool WindowAvailable() {
        int rc = RunBinary("", "env -u DISPLAY -u WAYLAND_DISPLAY", false);
        if (rc != 2) return false;
        return HaveXvfb();
    }
    // A saved value as the automation driver reads it from the data directory: {"int":1}, or null.
    json Pref(const std::string& key) {
        std::string cmd = "printf 'pref " + key + "\\nquit\\n' | " + std::string(CASHVAN_BINARY) +
                          " drive --data-dir " + (dir_ / "data").string() + " 2> /dev/null";
        std::string first;
        if (FILE* p = ::popen(cmd.c_str(), "r")) {
            char buf[512];
            if (std::fgets(buf, sizeof buf, p)) first = buf;
            ::pclose(p);
        }
        json answer = json::parse(first, nullptr, false);
        return answer.is_object() && answer.value("ok", false) ? answer["value"]
                                                               : json("no answer: " + first);
    }
    json Layout(const std::string& name) { return json::parse(Slurp(dir_ / (name + ".json"))); }
    Picture Shot(const std::string& name) {
        auto p = ReadPpm(dir_ / (name + ".ppm"));
        EXPECT_TRUE(p.has_value()) << "no picture " << name;
        return p.value_or(Picture{});
    }
    std::string Err() { return Slurp(dir_ / "err.txt"); }

    fs::path dir_;
    double lastRunSeconds_ = 0;
};

inline const json* Element(const json& layout, const std::string& path) {
    for (const auto& e : layout["elements"])
        if (e["path"] == path) return &e;
    return nullptr;
}

// The colour seen at a point of an element's rect (fractions from its top-left corner) is close to `want`.
inline ::testing::AssertionResult ColourAt(const Picture& pic, const json& layout, const std::string& path,
                                           float fx, float fy, Rgb want, float tolerance = 0.1f) {
    const json* e = Element(layout, path);
    if (!e) return ::testing::AssertionFailure() << path << " is not on the screen";
    auto r = (*e)["px"];
    int x = int(r[0].get<float>() + (r[2].get<float>() - r[0].get<float>()) * fx);
    int y = int(r[1].get<float>() + (r[3].get<float>() - r[1].get<float>()) * fy);
    if (x < 0 || y < 0 || x >= pic.w || y >= pic.h)
        return ::testing::AssertionFailure() << path << " lies off the picture at " << x << "," << y;
    Rgb c = pic.At(x, y);
    float d = std::max({std::fabs(c.r - want.r), std::fabs(c.g - want.g), std::fabs(c.b - want.b)});
    if (d > tolerance)
        return ::testing::AssertionFailure()
               << path << " at " << x << "," << y << " is (" << c.r << "," << c.g << "," << c.b
               << "), expected about (" << want.r << "," << want.g << "," << want.b << ")";
    return ::testing::AssertionSuccess();
}

// The controls and texts of a layout that a banner covers (reference rects overlapping by more than a
// pixel), by path.
inline std::vector<std::string> UnderBanners(const json& layout) {
    std::vector<std::string> covered;
    for (const auto& b : layout["banners"]) {
        auto br = b["rect"];
        for (const auto& e : layout["elements"]) {
            if (!e["control"].get<bool>() && !e.contains("text")) continue;
            auto r = e["rect"];
            float w = std::min(r[2].get<float>(), br[2].get<float>()) -
                      std::max(r[0].get<float>(), br[0].get<float>());
            float h = std::min(r[3].get<float>(), br[3].get<float>()) -
                      std::max(r[1].get<float>(), br[1].get<float>());
            if (w > 1 && h > 1) covered.push_back(e["path"].get<std::string>());
        }
    }
    return covered;
}

const Rgb kPanel{0.13f, 0.19f, 0.31f}; // dialog windows
const Rgb kGreen{0.2f, 0.72f, 0.36f};  // go buttons
const Rgb kRed{0.86f, 0.26f, 0.24f};   // close and back buttons

} // namespace windowtest
