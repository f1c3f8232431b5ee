// Whole-game figures. Registered now so the report always lists them; each skips until its subject exists.
#include <benchmark/benchmark.h>

namespace {

// One frame of simulation (physics, vehicles, agents, scripts) in gunfight level 9 with N traffic cars.
void BM_GunfightSimulationFrame(benchmark::State& state) {
    state.SkipWithError("the gunfight level scene is not built yet");
}
BENCHMARK(BM_GunfightSimulationFrame)
    ->ArgName("cars")
    ->Arg(0)
    ->Arg(20)
    ->Arg(200)
    ->Arg(2000)
    ->Unit(benchmark::kMillisecond);

// Loading the gameplay scene, with the navigation mesh built from scratch (cold) or read from its cache.
void BM_GameplaySceneLoad(benchmark::State& state, bool cachedNavmesh) {
    state.SkipWithError("the gameplay scene is not built yet");
}
BENCHMARK_CAPTURE(BM_GameplaySceneLoad, cold, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GameplaySceneLoad, cached, true)->Unit(benchmark::kMillisecond);

// A headless playthrough of all ten levels; counter x_realtime: game time played per second of wall time.
void BM_HeadlessPlaythrough(benchmark::State& state) {
    state.SkipWithError("the levels are not playable headless yet");
}
BENCHMARK(BM_HeadlessPlaythrough)->Unit(benchmark::kMillisecond)->Iterations(1);

// One rendered frame of the gameplay scene in a window under Xvfb.
void BM_RenderedFrameXvfb(benchmark::State& state) {
    state.SkipWithError("the rendered gameplay scene is not built yet");
}
BENCHMARK(BM_RenderedFrameXvfb)->Unit(benchmark::kMillisecond);

// Peak resident memory while the levels are played; counter peak_MB. Play in a child process and read its
// ru_maxrss, so that what this binary holds for the other benchmarks does not count.
void BM_PeakResidentMemoryDuringPlay(benchmark::State& state) {
    state.SkipWithError("the levels are not playable headless yet");
}
BENCHMARK(BM_PeakResidentMemoryDuringPlay)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
