// The real window under a virtual X server: the binary plays from the consent dialog into level 0 by mouse
// clicks that its test script puts into SDL's event queue, and each screen's picture is checked against the
// layout the game reports for it. Skipped where xvfb-run or the window build is missing.
#include "tests/render/WindowHarness.h"

#include <algorithm>
#include <cmath>

using namespace windowtest;

namespace {
class WindowFlowTest : public WindowHarness {};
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
                                          "until Ad.banners > 0 10\n"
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
                                          "until Ad.banners > 0 10\n"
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
    // The top banner shows, and the title and buttons lie clear of it.
    EXPECT_FALSE(lm["banners"].empty());
    EXPECT_EQ(UnderBanners(lm), std::vector<std::string>{});

    // Level selection: level 1's face is open, level 3 is behind its lock cover.
    Picture levels = Shot("levels");
    json ll = Layout("levels");
    EXPECT_EQ(ll["scene"], 2);
    EXPECT_TRUE(ColourAt(levels, ll, "/LevelCanvas/Panel/LevelGrid/Level0/Face", 0.2f, 0.7f,
                         {0.22f, 0.31f, 0.47f}, 0.12f));
    EXPECT_NE(Element(ll, "/LevelCanvas/Panel/LevelGrid/Level2/Lock"), nullptr);
    // The back button and the title below the banner, the button drawn, not the banner over it.
    EXPECT_FALSE(ll["banners"].empty());
    EXPECT_EQ(UnderBanners(ll), std::vector<std::string>{});
    EXPECT_TRUE(ColourAt(levels, ll, "/LevelCanvas/Panel/LevelGrid/BackBtn", 0.5f, 0.75f, kRed, 0.16f));

    // Level 0 opens on its objective dialog.
    Picture objective = Shot("objective");
    json lo = Layout("objective");
    EXPECT_EQ(lo["scene"], 3);
    EXPECT_TRUE(ColourAt(objective, lo, "/GameplayCanvas/Screens/Objective/Window", 0.04f, 0.8f, kPanel));
    EXPECT_TRUE(
        ColourAt(objective, lo, "/GameplayCanvas/Screens/Objective/Window/Close", 0.5f, 0.22f, kRed, 0.16f));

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

TEST_F(WindowFlowTest, PlayersProgramIgnoresATestScript) {
    if (!WindowAvailable()) GTEST_SKIP() << "needs xvfb-run and the window build";
    // The test build would save this frame and quit before the screenshot; the player's program has no
    // test players, so it plays the screenshot run as if no script were named.
    std::ofstream(dir_ / "script.txt") << "shot " << (dir_ / "scripted.ppm").string() << "\nframes 3\nquit\n";
    fs::path shot = dir_ / "shot.ppm";
    int rc = RunBinary("--screenshot " + shot.string() + " --after 1",
                       "CASHVAN_SCRIPT=" + (dir_ / "script.txt").string(), true, CASHVAN_BINARY);
    ASSERT_EQ(rc, 0) << Slurp(dir_ / "err.txt");
    EXPECT_TRUE(fs::exists(shot));
    EXPECT_FALSE(fs::exists(dir_ / "scripted.ppm"));
}

TEST_F(WindowFlowTest, ScreenshotOptionSavesALevelInPlay) {
    if (!WindowAvailable()) GTEST_SKIP() << "needs xvfb-run and the window build";
    fs::path file = dir_ / "level.ppm", stats = dir_ / "frames.json";
    int rc = RunBinary("--screenshot " + file.string() + " --after 2 --level 0",
                       "CASHVAN_FRAME_STATS=" + stats.string(), true);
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

    // The frame times asked for with it: frames of the level drawn at the window's size, each summary in
    // order, and the render part no longer than the frame it is part of.
    json f = json::parse(Slurp(stats), nullptr, false);
    ASSERT_TRUE(f.is_object()) << Slurp(stats);
    ASSERT_GT(f["frames"].get<int>(), 0) << "no frame of the level counted after the warm-up";
    EXPECT_EQ(f["width"], 1280);
    EXPECT_EQ(f["height"], 720);
    for (const char* part : {"render", "frame"}) {
        SCOPED_TRACE(part);
        const json& p = f[part];
        EXPECT_GT(p["p50"].get<double>(), 0);
        EXPECT_LE(p["p50"].get<double>(), p["p95"].get<double>());
        EXPECT_LE(p["p95"].get<double>(), p["max"].get<double>());
        EXPECT_LE(p["mean"].get<double>(), p["max"].get<double>());
    }
    EXPECT_LE(f["render"]["max"].get<double>(), f["frame"]["max"].get<double>());
}

namespace {
// Root mean square of the loudest second of the float samples SDL's disk audio driver wrote. The whole file
// would not do: how long the silent consent screen lasts depends on the machine's load.
double Loudness(const fs::path& raw) {
    std::ifstream in(raw, std::ios::binary);
    std::vector<float> samples;
    float v = 0;
    while (in.read(reinterpret_cast<char*>(&v), sizeof v))
        samples.push_back(v);
    constexpr size_t kSecond = 44100 * 2;
    double loudest = 0;
    for (size_t from = 0; from < samples.size(); from += kSecond / 4) {
        size_t to = std::min(samples.size(), from + kSecond);
        double sum = 0;
        for (size_t i = from; i < to; ++i)
            sum += double(samples[i]) * samples[i];
        loudest = std::max(loudest, std::sqrt(sum / double(to - from)));
        if (to == samples.size()) break;
    }
    return loudest;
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
    double full = Loudness(dir_ / "full.raw");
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
    double muted = Loudness(dir_ / "muted.raw");
    EXPECT_LT(muted, full * 0.02) << "full " << full << ", muted " << muted;
}
