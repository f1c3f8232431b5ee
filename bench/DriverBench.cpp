// The automation driver: splitting a command line, and a whole command through dispatch and path resolution.
#include <benchmark/benchmark.h>

#include <string>

#include "app/Driver.h"
#include "engine/core/Registry.h"

namespace {

// The id ties the builder registered below to the load command in BM_DriverCommand.
constexpr int kBenchScene = 96;

// A target for the commands below, with a plain field, an array to index and an operation that
// takes an argument.
class BenchProbe : public cv::Behaviour {
  public:
    int count = 0;
    std::vector<float> values{1, 2, 3, 4};
    void Bump(int by) { count += by; }
};

// The flag exists so that its initialiser runs at program start, registering the scene before any
// benchmark loads it.
const bool kSceneRegistered = [] {
    cv::Engine::RegisterSceneBuilder(kBenchScene, "bench", [](cv::Scene& s) {
        cv::GameObject* root = s.CreateObject("Root");
        for (int i = 0; i < 20; ++i)
            s.CreateObject("Item" + std::to_string(i), root);
        s.CreateObject("A", root)->AddComponent<BenchProbe>();
    });
    return true;
}();

void BM_DriverTokenize(benchmark::State& state, const char* line) {
    const std::string text = line;
    // DoNotOptimize keeps the compiler from dropping a result nobody reads.
    for (auto _ : state)
        benchmark::DoNotOptimize(cv::Driver::Tokenize(text));
}
BENCHMARK_CAPTURE(BM_DriverTokenize, short, "get GamePlay.Van.position");
BENCHMARK_CAPTURE(BM_DriverTokenize, json_value,
                  R"(set UIManager.InstructionText[0].text "Go to the \"bank\"" )");
BENCHMARK_CAPTURE(BM_DriverTokenize, call_args,
                  "call GamePlay.NextLevelParking [1, [2, 3]] {\"a\": 1} /Root/Van 0.5");

// Each run makes its own driver and loads the scene before timing, so only Handle is measured in
// the loop.
void BM_DriverCommand(benchmark::State& state, const char* line) {
    cv::Driver driver(cv::DriverOptions{});
    if (driver.Handle("load " + std::to_string(kBenchScene)).find("\"ok\":true") == std::string::npos) {
        state.SkipWithError("the benchmark scene did not load");
        return;
    }
    const std::string text = line;
    // One untimed run first, so that a command that fails is reported with its answer instead of
    // being timed as an error path.
    std::string answer = driver.Handle(text);
    if (answer.find("\"ok\":true") == std::string::npos) {
        state.SkipWithError(("the command failed: " + answer).c_str());
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(driver.Handle(text));
}
BENCHMARK_CAPTURE(BM_DriverCommand, get_field, "get BenchProbe.count")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_DriverCommand, get_array_item, "get BenchProbe.values[2]")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_DriverCommand, get_object_path, "get /Root/A.position")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_DriverCommand, set_field, "set BenchProbe.count 3")->Unit(benchmark::kMicrosecond);
// Unlike the set case, which writes 3 each time, this one changes count on every iteration.
BENCHMARK_CAPTURE(BM_DriverCommand, call_op, "call BenchProbe.Bump 1")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_DriverCommand, find, "find Item7")->Unit(benchmark::kMicrosecond);

} // namespace

// The names registered here are the ones the command strings above use, so renaming one means
// changing both.
CV_REGISTER_CLASS(BenchProbe) {
    r.Field("count", &BenchProbe::count).Field("values", &BenchProbe::values);
    r.Op("Bump", &BenchProbe::Bump);
}
