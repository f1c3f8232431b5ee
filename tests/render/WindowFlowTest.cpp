// The real window under a virtual X server: the binary plays from the consent dialog into level 0 by mouse
// clicks that its test script puts into SDL's event queue, and each screen's picture is checked against the
// layout the game reports for it. Skipped where xvfb-run or the window build is missing.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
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

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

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

std::optional<Picture> ReadPpm(const fs::path& file) {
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

std::string Slurp(const fs::path& f) {
    std::ifstream in(f);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool HaveXvfb() {
    return std::system("command -v xvfb-run > /dev/null 2>&1") == 0;
}

class WindowFlowTest : public ::testing::Test {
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
    int RunBinary(const std::string& args, const std::string& env, bool display) {
        // The desktop libraries (D-Bus, Mesa) keep allocations until exit; leak checks are for our own code.
        std::string cmd = "ASAN_OPTIONS=detect_leaks=0 " + env + " ";
        // Each test process looks for a free display from its own number on: tests run side by side.
        if (display)
            cmd +=
                "xvfb-run -a -n " + std::to_string(100 + ::getpid() % 800) + " -s '-screen 0 1280x720x24' ";
        cmd += std::string(CASHVAN_BINARY) + " --data-dir " + (dir_ / "data").string() + " " + args + " > " +
               (dir_ / "out.txt").string() + " 2> " + (dir_ / "err.txt").string();
        int rc = std::system(cmd.c_str());
        return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    }
    // Skips the test unless the binary has a window and a virtual display can be made.
    bool WindowAvailable() {
        int rc = RunBinary("", "env -u DISPLAY -u WAYLAND_DISPLAY", false);
        if (rc != 2) return false;
        return HaveXvfb();
    }
    json Layout(const std::string& name) { return json::parse(Slurp(dir_ / (name + ".json"))); }
    Picture Shot(const std::string& name) {
        auto p = ReadPpm(dir_ / (name + ".ppm"));
        EXPECT_TRUE(p.has_value()) << "no picture " << name;
        return p.value_or(Picture{});
    }
    fs::path dir_;
};

const json* Element(const json& layout, const std::string& path) {
    for (const auto& e : layout["elements"])
        if (e["path"] == path) return &e;
    return nullptr;
}

// The colour seen at a point of an element's rect (fractions from its top-left corner) is close to `want`.
::testing::AssertionResult ColourAt(const Picture& pic, const json& layout, const std::string& path, float fx,
                                    float fy, Rgb want, float tolerance = 0.1f) {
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

const Rgb kPanel{0.13f, 0.19f, 0.31f}; // dialog windows
const Rgb kGreen{0.2f, 0.72f, 0.36f};  // go buttons

} // namespace

TEST_F(WindowFlowTest, WithoutADisplaySaysSoAndNamesTheHeadlessModes) {
    int rc = RunBinary("", "env -u DISPLAY -u WAYLAND_DISPLAY", false);
    std::string err = Slurp(dir_ / "err.txt");
    if (err.find("has no window") != std::string::npos) GTEST_SKIP() << "this build has no window";
    EXPECT_EQ(rc, 2);
    EXPECT_NE(err.find("--headless"), std::string::npos) << err;
    EXPECT_NE(err.find("cashvan drive"), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

TEST_F(WindowFlowTest, MouseClicksPlayFromConsentIntoLevelZero) {
    if (!WindowAvailable()) GTEST_SKIP() << "needs xvfb-run and the window build";
    std::string d = dir_.string() + "/";
    std::ofstream(dir_ / "script.txt") << "waitfor /ConsentScreen/ConsentDialog/OkBtn 20\n"
                                          "frames 5\n"
                                          "shot "
                                       << d
                                       << "consent.ppm\n"
                                          "layout "
                                       << d
                                       << "consent.json\n"
                                          "click /ConsentScreen/ConsentDialog/OkBtn\n"
                                          "waitscene 1 30\n"
                                          "closead 8\n"
                                          "waitfor /MenuCanvas/MainPanel/PlayBtn 10\n"
                                          "wait 0.5\n"
                                          "shot "
                                       << d
                                       << "menu.ppm\n"
                                          "layout "
                                       << d
                                       << "menu.json\n"
                                          "click /MenuCanvas/MainPanel/PlayBtn\n"
                                          "waitscene 2 15\n"
                                          "closead 2\n"
                                          "wait 0.5\n"
                                          "shot "
                                       << d
                                       << "levels.ppm\n"
                                          "layout "
                                       << d
                                       << "levels.json\n"
                                          "click /LevelCanvas/Panel/LevelGrid/Level0/Face\n"
                                          "waitscene 3 30\n"
                                          "closead 3\n"
                                          "waitfor /GameplayCanvas/Screens/Objective/Window/Close 10\n"
                                          "wait 0.5\n"
                                          "shot "
                                       << d
                                       << "objective.ppm\n"
                                          "layout "
                                       << d
                                       << "objective.json\n"
                                          "click /GameplayCanvas/Screens/Objective/Window/Close\n"
                                          "waitgone /GameplayCanvas/Screens/Objective 10\n"
                                          "wait 1\n"
                                          "shot "
                                       << d
                                       << "level.ppm\n"
                                          "layout "
                                       << d
                                       << "level.json\n"
                                          "quit\n";
    int rc = RunBinary("", "CASHVAN_SCRIPT=" + (dir_ / "script.txt").string(), true);
    ASSERT_EQ(rc, 0) << Slurp(dir_ / "err.txt");

    // Consent: the dialog's window and its green OK button where the layout puts them.
    Picture consent = Shot("consent");
    json lc = Layout("consent");
    EXPECT_EQ(lc["scene"], 0);
    EXPECT_GT(consent.Spread(), 0.3f);
    EXPECT_TRUE(ColourAt(consent, lc, "/ConsentScreen/ConsentDialog", 0.05f, 0.5f, kPanel));
    EXPECT_TRUE(ColourAt(consent, lc, "/ConsentScreen/ConsentDialog/OkBtn", 0.12f, 0.6f, kGreen, 0.14f));

    // The menu, reached by that click: the big green play button.
    Picture menu = Shot("menu");
    json lm = Layout("menu");
    EXPECT_EQ(lm["scene"], 1);
    EXPECT_FALSE(lm["adOnScreen"].get<bool>());
    EXPECT_GT(menu.Spread(), 0.3f);
    EXPECT_TRUE(ColourAt(menu, lm, "/MenuCanvas/MainPanel/PlayBtn", 0.5f, 0.2f, kGreen, 0.16f));

    // Level selection: level 1's face is open, level 3 is behind its lock cover.
    Picture levels = Shot("levels");
    json ll = Layout("levels");
    EXPECT_EQ(ll["scene"], 2);
    EXPECT_TRUE(ColourAt(levels, ll, "/LevelCanvas/Panel/LevelGrid/Level0/Face", 0.2f, 0.7f,
                         {0.22f, 0.31f, 0.47f}, 0.12f));
    EXPECT_NE(Element(ll, "/LevelCanvas/Panel/LevelGrid/Level2/Lock"), nullptr);

    // Level 0 opens on its objective dialog.
    Picture objective = Shot("objective");
    json lo = Layout("objective");
    EXPECT_EQ(lo["scene"], 3);
    EXPECT_TRUE(ColourAt(objective, lo, "/GameplayCanvas/Screens/Objective/Window", 0.04f, 0.8f, kPanel));
    EXPECT_TRUE(ColourAt(objective, lo, "/GameplayCanvas/Screens/Objective/Window/Close", 0.5f, 0.22f,
                         {0.86f, 0.26f, 0.24f}, 0.16f));

    // Closed, the level plays: the city in 3D behind the driving controls, the dialog gone.
    Picture level = Shot("level");
    json lv = Layout("level");
    EXPECT_EQ(Element(lv, "/GameplayCanvas/Screens/Objective"), nullptr);
    EXPECT_NE(Element(lv, "/GameplayCanvas/CarControls/Pedals/Gas"), nullptr);
    EXPECT_GT(level.Spread(), 0.3f);
    EXPECT_TRUE(ColourAt(level, lv, "/GameplayCanvas/Clock", 0.08f, 0.75f, kPanel, 0.12f));
    // Sky above the street: bluer than it is red, unlike any of the menus' painted backdrops.
    Rgb sky = level.At(level.w / 2, level.h / 5);
    EXPECT_GT(sky.b, sky.r + 0.1f) << sky.r << "," << sky.g << "," << sky.b;
    EXPECT_GT((sky.r + sky.g + sky.b) / 3, 0.55f) << sky.r << "," << sky.g << "," << sky.b;
}

TEST_F(WindowFlowTest, ScreenshotOptionSavesALevelInPlay) {
    if (!WindowAvailable()) GTEST_SKIP() << "needs xvfb-run and the window build";
    fs::path file = dir_ / "level.ppm";
    int rc = RunBinary("--screenshot " + file.string() + " --after 1 --level 0", "", true);
    ASSERT_EQ(rc, 0) << Slurp(dir_ / "err.txt");
    auto pic = ReadPpm(file);
    ASSERT_TRUE(pic.has_value());
    EXPECT_EQ(pic->w, 1280);
    EXPECT_EQ(pic->h, 720);
    EXPECT_GT(pic->Spread(), 0.3f);
    // The objective was closed: the sky over the street shows bright, not dimmed behind the dialog.
    Rgb sky = pic->At(pic->w / 2, pic->h / 5);
    EXPECT_GT(sky.b, sky.r + 0.1f) << sky.r << "," << sky.g << "," << sky.b;
    EXPECT_GT((sky.r + sky.g + sky.b) / 3, 0.55f) << sky.r << "," << sky.g << "," << sky.b;
}

namespace {
// Root mean square of the float samples SDL's disk audio driver wrote, skipping the first `skipSeconds`.
double Loudness(const fs::path& raw, double skipSeconds) {
    std::ifstream in(raw, std::ios::binary);
    std::vector<float> samples;
    float v = 0;
    while (in.read(reinterpret_cast<char*>(&v), sizeof v))
        samples.push_back(v);
    size_t from = std::min(samples.size(), size_t(skipSeconds * 44100 * 2));
    double sum = 0;
    for (size_t i = from; i < samples.size(); ++i)
        sum += double(samples[i]) * samples[i];
    return samples.size() > from ? std::sqrt(sum / double(samples.size() - from)) : 0.0;
}
} // namespace

TEST_F(WindowFlowTest, MenuMusicIsHeardAtTheVolumeItsSourceSays) {
    if (!WindowAvailable()) GTEST_SKIP() << "needs xvfb-run and the window build";
    std::ofstream(dir_ / "script.txt") << "waitfor /ConsentScreen/ConsentDialog/OkBtn 30\n"
                                          "click /ConsentScreen/ConsentDialog/OkBtn\n"
                                          "waitscene 1 60\n"
                                          "closead 8\n"
                                          "wait 3\n"
                                          "quit\n";
    auto play = [&](const std::string& name) {
        std::string env = "SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=" + (dir_ / (name + ".raw")).string() +
                          " CASHVAN_SCRIPT=" + (dir_ / "script.txt").string();
        return RunBinary("", env, true);
    };
    ASSERT_EQ(play("full"), 0) << Slurp(dir_ / "err.txt");
    double full = Loudness(dir_ / "full.raw", 0);
    if (full == 0 && !fs::exists(dir_ / "full.raw")) GTEST_SKIP() << "SDL has no disk audio driver here";
    EXPECT_GT(full, 0.01) << "the menu music is not heard";

    // Both volumes stored at 0 after a slider was moved once: the menu restores them, and nothing is heard.
    fs::remove_all(dir_ / "data");
    std::string d = (dir_ / "data").string();
    std::string seed =
        "printf 'setpref FirstCycle int 1\\nsetpref music float 0\\nsetpref sound float 0\\nquit\\n' | " +
        std::string(CASHVAN_BINARY) + " drive --data-dir " + d + " > /dev/null";
    ASSERT_EQ(std::system(seed.c_str()), 0);
    ASSERT_EQ(play("muted"), 0) << Slurp(dir_ / "err.txt");
    double muted = Loudness(dir_ / "muted.raw", 0);
    EXPECT_LT(muted, full * 0.02) << "full " << full << ", muted " << muted;
}
