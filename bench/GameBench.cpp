// Whole-game figures: the simulation of the heaviest level against the amount of traffic, the gameplay
// scene's load, a headless playthrough against real time, a rendered frame under a virtual display and the
// peak memory of a headless run.
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>

#include "app/AutoPlayer.h"
#include "bench/BenchSupport.h"
#include "bench/BenchTargets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/nav/NavMeshCache.h"
#include "engine/nav/NavSystem.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/driving/NavMeshManager.h"
#include "game/frontend/LevelSelection.h"
#include "game/mission/GamePlay.h"
#include "game/mission/GameplayLayout.h"
#include "game/scenes/GameContent.h"
#include "kits/pathmover/PathFollower.h"

namespace {

using namespace cv;
using cv::bench::GameRig;

constexpr int kGameplayScene = 3;
constexpr int kGunfightLevel = 9;
constexpr int kEmptyScene = 95; // a scene of nothing, so that leaving the gameplay scene is not timed

GamePlay* FindGamePlay(Engine& e) {
    if (Scene* s = e.ActiveScene())
        for (auto& o : s->Objects())
            if (!o->IsDestroyed())
                if (auto* gp = o->GetComponent<GamePlay>()) return gp;
    return nullptr;
}

// Gangsters of the level still fighting (their script running).
int FightingGangsters(Engine& e, GamePlay& gp) {
    GameplayLayout* layout = GameplayLayout::Find(e);
    const GangView* gang = layout ? layout->Gang(gp.level_index) : nullptr;
    GameObject* group = gang ? gang->group : nullptr;
    if (!group || !group->ActiveInHierarchy()) return 0;
    int n = 0;
    for (int i = 0; i < group->ChildCount(); ++i)
        if (auto* m = group->Child(i)->GetComponent<NavMeshManager>(); m && m->IsActiveAndEnabled()) ++n;
    return n;
}

int TrafficCarsInScene(Engine& e) {
    int n = 0;
    if (Scene* s = e.ActiveScene())
        for (auto& o : s->Objects())
            if (o->GetComponent<PathFollower>() && o->ActiveInHierarchy()) ++n;
    return n;
}

// Where the van meets the gunfight of level 9: just inside the east edge of its gang zone on the way to the
// second stage's parking spot, heading there (west), where the autopilot drives in.
constexpr int kGunfightStage = 1;
constexpr float kWestYaw = 270;

// Sets up the gunfight of level 9 through the game's own scripts instead of playing up to it: the level is
// loaded and its objective closed, the mission controller moves on to the stage whose gang zone holds the
// fight, the van is put into that zone (its trigger opens the gang warning) and the autopilot confirms the
// warning, which releases the gangsters and hands the van to its agent. A few frames instead of minutes of
// play. False when the fight did not begin.
bool SetUpGunfight(Engine& engine, AutoPlayer& player) {
    player.PlayLevel(kGunfightLevel, {}, 0); // loads the scene and runs its first frame
    GamePlay* gp = FindGamePlay(engine);
    if (!gp || !gp->Van || !gp->Gangsters) return false;
    GameplayLayout* layout = GameplayLayout::Find(engine);
    const GangView* gang = layout ? layout->Gang(kGunfightLevel) : nullptr;
    GameObject* zone = gang ? gang->zone : nullptr;
    if (!zone) return false;
    for (int frame = 0; frame < 10 && gp->c_level < kGunfightStage; ++frame) {
        if (!player.Step()) return false; // closes the objective dialog
        if (frame == 2) gp->NextLevelParking();
    }
    Transform& van = gp->Van->transform();
    Vec3 at = zone->transform().Position();
    if (auto* box = zone->GetComponent<BoxCollider>()) at.x += box->Size().x * 0.5f - 0.5f;
    van.SetPositionAndRotation({at.x, van.Position().y, at.z}, Quat::Euler(0, kWestYaw, 0));
    for (long frame = 0; frame < 600; ++frame) {
        if (FightingGangsters(engine, *gp) == 2) return true;
        if (!player.Step()) return false;
    }
    return false;
}

// One frame of play (the autopilot's decisions, scripts, physics, vehicles, navigation; nothing drawn) in
// gunfight level 9 while both gangsters fight, with `cars` traffic cars on the loops.
void BM_GunfightSimulationFrame(benchmark::State& state) {
    const int cars = int(state.range(0));
    GameRig rig;
    rig.SetTrafficCars(cars);
    Engine& engine = rig.engine();
    auto player = std::make_unique<AutoPlayer>(engine);
    if (!SetUpGunfight(engine, *player)) {
        state.SkipWithError("level 9 did not set up its gunfight with two gangsters");
        return;
    }
    if (TrafficCarsInScene(engine) != cars) {
        state.SkipWithError("the scene does not hold the traffic asked for");
        return;
    }
    long restarts = 0;
    bool fighting = true;
    for (auto _ : state) {
        while (!fighting || !player->Step()) {
            // The fight is over (won or lost) or the level ended: begin it again, untimed.
            state.PauseTiming();
            player = std::make_unique<AutoPlayer>(engine);
            fighting = SetUpGunfight(engine, *player);
            ++restarts;
            state.ResumeTiming();
            if (!fighting) break;
        }
        if (!fighting) {
            state.SkipWithError("level 9 did not reach its gunfight again");
            break;
        }
        // A fight lasts while a gangster does and the van has not moved on to the next stage (where the
        // autopilot no longer shoots).
        GamePlay* gp = FindGamePlay(engine);
        fighting = gp && gp->c_level == kGunfightStage && FightingGangsters(engine, *gp) > 0;
    }
    Log::Clear();
    state.counters["cars"] = cars;
    state.counters["restarts"] = double(restarts);
    if (auto* physics = engine.ActiveScene() ? engine.ActiveScene()->System<PhysicsWorld>() : nullptr) {
        state.counters["colliders"] = double(physics->ColliderCount());
        // Traffic cars inside Bullet's world at the end: only those near a dynamic body.
        state.counters["cars_in_bullet"] = double(physics->SimulatedMoverCount());
    }
}
BENCHMARK(BM_GunfightSimulationFrame)
    ->ArgName("cars")
    ->Arg(0)
    ->Arg(20)
    ->Arg(200)
    ->Arg(2000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2);

// The files of a navmesh cache directory, by key (the file name tells the key: "navmesh-KEY.bin").
std::vector<std::string> CachedKeys(const std::filesystem::path& dir) {
    std::vector<std::string> keys;
    std::error_code ec;
    for (auto& f : std::filesystem::directory_iterator(dir, ec)) {
        std::string name = f.path().filename().string();
        if (name.rfind("navmesh-", 0) == 0 && f.path().extension() == ".bin")
            keys.push_back(name.substr(8, name.size() - 8 - 4));
    }
    return keys;
}

enum class NavmeshFrom { Build, CacheFile, Process };

// Loading the gameplay scene (building its objects, set-up and enable of every script), with the navigation
// mesh built from scratch (cold: no cache file, nothing kept in the process), read from its cache file (the
// first load in a new process) or taken from the copy the process kept (every later load: retry, next).
void BM_GameplaySceneLoad(benchmark::State& state, NavmeshFrom from) {
    GameRig rig;
    Engine& engine = rig.engine();
    GameContent& gc = engine.Service<GameContent>();
    const std::string worldHash = gc.worldHash;
    const std::filesystem::path cacheDir = rig.DataDir() / "navmesh";
    LevelSelection::Level_Index = kGunfightLevel;

    // A first cold load under a key of our own tells which cache key the scene derives from the world hash.
    std::error_code ec;
    std::filesystem::remove_all(cacheDir, ec);
    // Keys never used before in this process: nothing kept in memory for them.
    static long fresh = 0;
    auto freshKey = [&] { return worldHash + "-bench" + std::to_string(++fresh); };
    gc.worldHash = freshKey();
    engine.LoadScene(kGameplayScene);
    std::vector<std::string> keys = CachedKeys(cacheDir);
    NavSystem* nav = engine.ActiveScene()->System<NavSystem>();
    if (!nav || !nav->Ready() || keys.size() != 1 || keys[0].rfind(gc.worldHash, 0) != 0) {
        state.SkipWithError("the gameplay scene did not build and cache its navmesh");
        return;
    }
    const std::string keySuffix = keys[0].substr(gc.worldHash.size());
    NavMeshCache cache(cacheDir.string());
    auto tiles = cache.Load(keys[0]);
    if (!tiles) {
        state.SkipWithError("the navmesh cache file cannot be read back");
        return;
    }

    bool meshAsAsked = true;
    for (auto _ : state) {
        state.PauseTiming();
        engine.BuildScene(kEmptyScene, [](Scene&) {});
        if (from != NavmeshFrom::Process) {
            gc.worldHash = freshKey();
            std::filesystem::remove_all(cacheDir, ec);
            if (from == NavmeshFrom::CacheFile)
                cache.Store(gc.worldHash + keySuffix, tiles->data(), tiles->size());
        }
        state.ResumeTiming();
        engine.LoadScene(kGameplayScene);
        state.PauseTiming();
        nav = engine.ActiveScene()->System<NavSystem>();
        bool fromFile = nav && nav->LoadedFromCache();
        if (!nav || !nav->Ready() || fromFile != (from == NavmeshFrom::CacheFile)) meshAsAsked = false;
        state.ResumeTiming();
    }
    gc.worldHash = worldHash;
    Log::Clear();
    if (!meshAsAsked) state.SkipWithError("the navmesh did not come from where this case asks");
}
BENCHMARK_CAPTURE(BM_GameplaySceneLoad, cold, NavmeshFrom::Build)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GameplaySceneLoad, cached, NavmeshFrom::CacheFile)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GameplaySceneLoad, in_process, NavmeshFrom::Process)->Unit(benchmark::kMillisecond);

// All ten levels played in turn by the autopilot at `fps` frames a second of game time, as fast as the
// machine goes; counter x_realtime: game time played per second of wall time.
void Playthrough(benchmark::State& state, double fps) {
    double game = 0, wall = 0, frames = 0;
    int completed = 0;
    for (auto _ : state) {
        GameRig rig;
        AutoPlayer player(rig.engine(), fps);
        // The navmesh is built on the first launch and read from its cache file after that; the playthrough
        // is timed as every later launch plays (the first build is the cold scene-load figure).
        rig.engine().LoadScene(3);
        auto t0 = std::chrono::steady_clock::now();
        for (int level = 0; level <= 9; ++level) {
            LevelRun run = player.PlayLevel(level);
            game += run.gameSeconds;
            frames += double(run.frames);
            completed += run.completed ? 1 : 0;
        }
        double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        wall += s;
        state.SetIterationTime(s);
    }
    Log::Clear();
    state.counters["x_realtime"] = wall > 0 ? game / wall : 0;
    state.counters["game_s"] = game / double(state.iterations());
    state.counters["us_per_frame"] = frames > 0 ? wall / frames * 1e6 : 0;
    state.counters["completed"] = double(completed) / double(state.iterations());
}

// The playthrough as `cashvan --headless --fast` plays it (60 frames a second).
void BM_HeadlessPlaythrough(benchmark::State& state) {
    Playthrough(state, 60);
}
BENCHMARK(BM_HeadlessPlaythrough)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

// The same at fewer, longer frames, to tell how much of the cost comes with each frame (scripts, UI layout,
// the autopilot) rather than with each physics step of 0.02 s.
void BM_HeadlessPlaythroughAtFps(benchmark::State& state) {
    Playthrough(state, double(state.range(0)));
}
BENCHMARK(BM_HeadlessPlaythroughAtFps)
    ->ArgName("fps")
    ->Arg(50)
    ->Arg(30)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseManualTime();

// Frame time of the real window drawing gunfight level 9 at 1280 x 720 under a virtual display, from the
// statistics the window writes at exit ($CASHVAN_FRAME_STATS): the figure is the mean drawing time of a frame
// (3D view, UI, buffer swap); the counters add its spread and the whole frame (events, game, pacing).
void RenderedFrames(benchmark::State& state, std::map<std::string, std::string> env) {
    std::string bin = bench::CashvanBinary(), xvfb = bench::FindOnPath("xvfb-run");
    if (bin.empty()) {
        state.SkipWithError("no cashvan binary next to the benchmarks (or in $CASHVAN_BIN)");
        return;
    }
    if (xvfb.empty()) {
        state.SkipWithError("xvfb-run is not installed (scripts/setup.sh --with-window)");
        return;
    }
    bench::TempDir dir("cashvan-bench-xvfb");
    nlohmann::json stats;
    std::string why;
    for (auto _ : state) {
        std::string statsFile = (dir.Path() / "frames.json").string();
        std::filesystem::remove(statsFile);
        env["CASHVAN_FRAME_STATS"] = statsFile;
        bench::ChildRun run =
            bench::RunChild({xvfb, "-a", "-s", "-screen 0 1280x720x24", bin, "--data-dir",
                             (dir.Path() / "data").string(), "--level", std::to_string(kGunfightLevel),
                             "--screenshot", (dir.Path() / "shot.png").string(), "--after", "20"},
                            env);
        std::ifstream in(statsFile);
        if (!run.started) {
            why = "xvfb-run could not be started";
        } else if (!in) {
            why = "the window wrote no frame statistics to $CASHVAN_FRAME_STATS (exit code " +
                  std::to_string(run.exitCode) + (run.exitCode == 2 ? ": no display)" : ")");
        } else if ((stats = nlohmann::json::parse(in, nullptr, false)).is_discarded() ||
                   !stats.contains("render") ||
                   !stats["render"].value("mean", nlohmann::json()).is_number()) {
            why = "the frame statistics hold no mean drawing time";
        } else if (stats.value("width", 0) != 1280 || stats.value("height", 0) != 720) {
            why = "the window drew at " + std::to_string(stats.value("width", 0)) + " x " +
                  std::to_string(stats.value("height", 0)) + ", not 1280 x 720";
        }
        if (!why.empty()) break;
        state.SetIterationTime(stats["render"]["mean"].get<double>() / 1e3);
    }
    if (!why.empty()) {
        state.SkipWithError(why.c_str());
        return;
    }
    state.counters["frames"] = stats.value("frames", 0);
    for (const char* part : {"render", "frame"})
        for (const char* k : {"p50", "p95", "max", "mean"})
            if (stats[part].value(k, nlohmann::json()).is_number())
                state.counters[std::string(part) + "_" + k + "_ms"] = stats[part][k].get<double>();
}
void BM_RenderedFrameXvfb(benchmark::State& state) {
    RenderedFrames(state, {});
}
BENCHMARK(BM_RenderedFrameXvfb)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

// The same with the window's lighter settings, to tell how much of the drawing time goes to multisampling
// and to the number of pixels shaded (the 3D view drawn at half size and scaled up).
void BM_RenderedFrameXvfbLighter(benchmark::State& state, bool halfSize) {
    std::map<std::string, std::string> env{{"CASHVAN_MSAA", "0"}};
    if (halfSize) env["CASHVAN_RENDER_SCALE"] = "0.5";
    RenderedFrames(state, env);
}
BENCHMARK_CAPTURE(BM_RenderedFrameXvfbLighter, no_msaa, false)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseManualTime();
BENCHMARK_CAPTURE(BM_RenderedFrameXvfbLighter, no_msaa_half_size, true)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseManualTime();

// Peak resident memory of `cashvan --headless --fast` playing every level from a fresh data directory (the
// navmesh built once); counter peak_MB, the high-water mark of the child's own memory. A child process, so
// that what this binary holds for the other benchmarks does not count; maxrss_MB, wait4's figure, shows it
// does count there (the child is a copy of this process until its exec).
void BM_PeakResidentMemoryDuringPlay(benchmark::State& state) {
    std::string bin = bench::CashvanBinary();
    if (bin.empty()) {
        state.SkipWithError("no cashvan binary next to the benchmarks (or in $CASHVAN_BIN)");
        return;
    }
    bench::TempDir dir("cashvan-bench-rss");
    bench::ChildRun run;
    for (auto _ : state) {
        run = bench::RunChild({bin, "--headless", "--fast", "--data-dir", dir.Path().string()});
        state.SetIterationTime(run.wallSeconds);
    }
    std::smatch m;
    static const std::regex done(R"((\d+) of (\d+) levels completed)");
    if (!run.started || !std::regex_search(run.out, m, done)) {
        state.SkipWithError(
            ("the headless run did not finish (exit code " + std::to_string(run.exitCode) + ")").c_str());
        return;
    }
    state.counters["peak_MB"] = run.peakMB;
    state.counters["maxrss_MB"] = run.maxrssMB;
    state.counters["completed"] = std::stod(m[1].str());
}
BENCHMARK(BM_PeakResidentMemoryDuringPlay)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

} // namespace
