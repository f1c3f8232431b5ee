// Engine core and saved values: the frame loop's cost per behaviour, and the latency of one saved write.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <vector>

#include "bench/BenchSupport.h"
#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/store/PrefsStore.h"

namespace {

// A behaviour that does next to nothing each tick, so the figure is the engine's own dispatch cost.
class BenchTicker : public cv::Behaviour {
  public:
    int ticks = 0;
    void Update() override { ++ticks; }
};

cv::EngineOptions MemoryEngine() {
    cv::EngineOptions o;
    o.inMemoryStore = true;
    return o;
}

void BM_EngineFrame(benchmark::State& state) {
    const int n = int(state.range(0));
    cv::Engine engine(MemoryEngine());
    std::vector<BenchTicker*> tickers;
    engine.BuildScene(3, [&](cv::Scene& s) {
        cv::GameObject* root = s.CreateObject("Root");
        for (int i = 0; i < n; ++i)
            tickers.push_back(s.CreateObject("Ticker", root)->AddComponent<BenchTicker>());
    });
    engine.Frame(1.0 / 60); // the starts
    for (auto _ : state)
        engine.Frame(1.0 / 60);
    if (n > 0 && tickers.back()->ticks < int(state.iterations()))
        state.SkipWithError("the behaviours did not tick");
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_EngineFrame)->ArgName("behaviours")->Arg(0)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000);

// One saved value written the way the game writes it: committed to the file before SetInt returns.
void BM_PrefsSetInt(benchmark::State& state) {
    cv::bench::TempDir dir;
    cv::PrefsStore store;
    if (!dir.Ok() || !store.Open(dir.Path()) || !store.IsPersistent()) {
        state.SkipWithError("cannot open a saved-values file in the temporary directory");
        return;
    }
    int32_t i = 0;
    for (auto _ : state) {
        if (!store.SetInt("level3", ++i)) {
            state.SkipWithError("a write failed");
            break;
        }
    }
    state.SetLabel(std::filesystem::temp_directory_path().string());
}
BENCHMARK(BM_PrefsSetInt)->Unit(benchmark::kMicrosecond);

} // namespace

CV_REGISTER_CLASS(BenchTicker) {
    r.Field("ticks", &BenchTicker::ticks);
}
