// The UI event system: a tap (press and release, two frames) among K buttons, and one hit test; and the
// per-frame layout of the gameplay scene's whole UI.
#include <benchmark/benchmark.h>

#include "app/AutoPlayer.h"
#include "bench/BenchSupport.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/input/InputModel.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace {

// K buttons in a grid over the 1280 x 720 reference canvas; the first one is the hindmost, so a tap on it
// makes the hit test walk past every other.
struct ButtonGrid {
    cv::Engine engine{Options()};
    cv::Button* first = nullptr;
    int clicks = 0;

    static cv::EngineOptions Options() {
        cv::EngineOptions o;
        o.inMemoryStore = true;
        return o;
    }
    explicit ButtonGrid(int k) {
        engine.BuildScene(3, [&](cv::Scene& s) {
            cv::GameObject* canvas = s.CreateObject("Canvas");
            canvas->AddComponent<cv::Canvas>();
            const int columns = 32;
            for (int i = 0; i < k; ++i) {
                cv::GameObject* go = s.CreateObject("Button" + std::to_string(i), canvas);
                float x = float(i % columns) * 40, y = float((i / columns) % 24) * 30;
                go->AddComponent<cv::RectTransform>()->Place({0, 0}, {36, 26}, {x, y});
                go->AddComponent<cv::Image>();
                auto* b = go->AddComponent<cv::Button>();
                if (!first) first = b;
            }
        });
        if (first) first->AddClickListener([this] { ++clicks; });
        engine.Frame(1.0 / 60);
    }
};

void BM_UiTap(benchmark::State& state) {
    ButtonGrid grid(int(state.range(0)));
    cv::InputModel& input = cv::Input::Model();
    for (auto _ : state) {
        input.PointerDown(0, 18, 13);
        grid.engine.Frame(1.0 / 60);
        input.PointerUp(0);
        grid.engine.Frame(1.0 / 60);
    }
    if (grid.clicks != int(state.iterations())) state.SkipWithError("the taps did not click the button");
}
BENCHMARK(BM_UiTap)->ArgName("buttons")->Arg(1)->Arg(32)->Arg(256)->Unit(benchmark::kMicrosecond);

void BM_UiRaycast(benchmark::State& state) {
    ButtonGrid grid(int(state.range(0)));
    cv::EventSystem& events = cv::EventSystem::Current();
    if (events.RaycastAt({18, 13}).control != grid.first->gameObject()) {
        state.SkipWithError("the hit test missed the button");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(events.RaycastAt({18, 13}));
}
BENCHMARK(BM_UiRaycast)->ArgName("buttons")->Arg(1)->Arg(32)->Arg(256)->Unit(benchmark::kMicrosecond);

// The layout pass every canvas runs in each frame's late tick, on the gameplay scene of level 9 as it plays
// (objective closed, HUD and controls up). Counters: the UI objects it walks and how many of them are shown.
void BM_GameplayUiLayout(benchmark::State& state) {
    cv::bench::GameRig rig;
    cv::AutoPlayer player(rig.engine());
    player.PlayLevel(9, {}, 2.0);
    cv::Scene* scene = rig.engine().ActiveScene();
    if (!scene || cv::Canvas::Roots().empty()) {
        state.SkipWithError("the gameplay scene has no canvas");
        return;
    }
    int rects = 0, shown = 0;
    for (auto& o : scene->Objects())
        if (o->GetComponent<cv::RectTransform>()) {
            ++rects;
            shown += o->ActiveInHierarchy() ? 1 : 0;
        }
    for (auto _ : state)
        cv::Canvas::LayoutAll();
    cv::Log::Clear();
    state.counters["rects"] = rects;
    state.counters["shown"] = shown;
}
BENCHMARK(BM_GameplayUiLayout)->Unit(benchmark::kMicrosecond);

} // namespace
