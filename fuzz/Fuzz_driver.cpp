// The driver's command line on arbitrary input: each input is a session of command lines (tokenizer,
// dispatch, path resolution, the modules' own commands) against a tiny scene of its own, in a fresh driver.
// A session never crashes, and every command line gets exactly one JSON answer.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/Driver.h"
#include "engine/core/Engine.h"
#include "engine/core/Helpers.h"
#include "engine/core/Registry.h"
#include "engine/core/Routine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "fuzz/FuzzSupport.h"

namespace {

constexpr int kFuzzScene = 95;
// Frames one input may run in all: enough for a routine, a delayed call and an `until` with its default wait.
constexpr long kFrameBudget = 4000;

// A script with one member of each kind the registry converts, and operations that change the scene.
class FuzzProbe : public cv::Behaviour {
  public:
    bool flag = false;
    int count = 0;
    float speed = 1.5f;
    std::string label = "probe";
    cv::GameObject* other = nullptr;
    FuzzProbe* peer = nullptr;
    std::vector<int> list{1, 2, 3};
    std::vector<std::vector<float>> grid{{1, 2}, {3}};
    std::array<std::string, 2> pair{"a", "b"};
    cv::Vec3 where{1, 2, 3};
    cv::Quat turn{};
    int ticks = 0;
    static int Shared;

    void Update() override { ++ticks; }
    void Bump(int by) { count += by; }
    float Scale(float a, float b) const { return a * b * speed; }
    std::string Echo(std::string s, bool twice) const { return twice ? s + s : s; }
    void Hide() { gameObject()->SetActive(false); }
    void Show(cv::GameObject* go) {
        if (go) go->SetActive(true);
    }
    void Vanish() { cv::Destroy(gameObject()); }
    void Later(float seconds) { Invoke("Bump1", seconds); }
    void Bump1() { ++count; }
    void SetSpeed(float v) { speed = v; }
    void Spawn() {
        if (gameObject()->ChildCount() < 8) gameObject()->GetScene()->CreateObject("Spawned", gameObject());
    }
    void Reload() { cv::SceneManager::LoadScene(kFuzzScene); }
    void Wait(float seconds) { cv::StartRoutine(this, Waiting(seconds)); }

  private:
    cv::Routine Waiting(float seconds) {
        co_await cv::WaitForSeconds(seconds);
        ++count;
    }
};
int FuzzProbe::Shared = 7;

} // namespace

CV_REGISTER_CLASS(FuzzProbe) {
    r.Field("flag", &FuzzProbe::flag).Field("count", &FuzzProbe::count).Field("speed", &FuzzProbe::speed);
    r.Field("label", &FuzzProbe::label).Field("other", &FuzzProbe::other).Field("peer", &FuzzProbe::peer);
    r.Field("list", &FuzzProbe::list).Field("grid", &FuzzProbe::grid).Field("pair", &FuzzProbe::pair);
    r.Field("where", &FuzzProbe::where).Field("turn", &FuzzProbe::turn).Field("ticks", &FuzzProbe::ticks);
    r.Getter("twiceCount", [](FuzzProbe& p) { return p.count * 2; });
    r.Static("Shared", &FuzzProbe::Shared);
    r.Op("Bump", &FuzzProbe::Bump).Op("Scale", &FuzzProbe::Scale).Op("Echo", &FuzzProbe::Echo);
    r.Op("Hide", &FuzzProbe::Hide).Op("Show", &FuzzProbe::Show).Op("Vanish", &FuzzProbe::Vanish);
    r.Op("Later", &FuzzProbe::Later).Op("Bump1", &FuzzProbe::Bump1).Op("Spawn", &FuzzProbe::Spawn);
    r.Op("Reload", &FuzzProbe::Reload).Op("Wait", &FuzzProbe::Wait).Op("SetSpeed", &FuzzProbe::SetSpeed);
    r.ResetStatics([] { FuzzProbe::Shared = 7; });
}

namespace {

cv::GameObject* UiBox(cv::Scene& s, const char* name, cv::GameObject* parent, cv::Vec2 at, cv::Vec2 size) {
    cv::GameObject* go = s.CreateObject(name, parent);
    go->AddComponent<cv::RectTransform>()->Place({0, 0}, size, at);
    go->AddComponent<cv::Image>();
    return go;
}

// Two probes (one inactive) under a root, and a canvas with a button, a slider and a text.
void BuildFuzzScene(cv::Scene& s) {
    auto* root = s.CreateObject("Root");
    auto* a = s.CreateObject("A", root);
    auto* b = s.CreateObject("B", root);
    auto* pa = a->AddComponent<FuzzProbe>();
    auto* pb = b->AddComponent<FuzzProbe>();
    pb->other = a;
    pb->peer = pa;
    pa->peer = pb;
    b->SetActive(false);

    auto* canvas = s.CreateObject("Canvas");
    canvas->AddComponent<cv::Canvas>();
    auto* button = UiBox(s, "Go", canvas, {100, 100}, {200, 80})->AddComponent<cv::Button>();
    button->AddClick(pa, "Bump", cv::Value(1));
    button->AddClick(pa, "Spawn");
    auto* slider = UiBox(s, "Volume", canvas, {400, 100}, {300, 40})->AddComponent<cv::Slider>();
    slider->AddValueChangedWithValue(pa, "SetSpeed");
    UiBox(s, "Label", canvas, {100, 400}, {400, 60})->AddComponent<cv::Text>();
}

const bool kSceneRegistered = [] {
    cv::Engine::RegisterSceneBuilder(kFuzzScene, "fuzz", BuildFuzzScene);
    return true;
}();

// The driver's own number reading, so the guard below skips exactly the lines that would run too long.
bool WholeNumber(const std::string& s, long& out) {
    try {
        size_t used = 0;
        out = std::stol(s, &used);
        return used == s.size();
    } catch (const std::exception&) {
        return false;
    }
}
bool Number(const std::string& s, double& out) {
    try {
        size_t used = 0;
        out = std::stod(s, &used);
        return used == s.size();
    } catch (const std::exception&) {
        return false;
    }
}

// Frames a line would run at 60 fps, or -1 for a line the session skips: loads of the game's own scenes
// (their builders are not what this target exercises) and waits past the input's frame budget. A wait
// beyond the driver's bound for one wait goes through: the driver must refuse it, not run some other count.
long FrameCost(const std::vector<std::string>& w, long budgetLeft) {
    if (w.empty()) return 0;
    const std::string& cmd = w[0];
    auto within = [&](double frames) {
        if (frames > double(cv::Driver::kMaxWaitFrames) + 1) return 0L;
        return frames <= double(budgetLeft) ? long(frames) : -1L;
    };
    if (cmd == "start") return -1;
    if (cmd == "load" && w.size() > 1) {
        long n = 0;
        if (WholeNumber(w[1], n) && n != kFuzzScene && cv::Engine::HasSceneBuilder(int(n))) return -1;
        return 0;
    }
    if (cmd == "frames" && w.size() > 1) {
        long n = 0;
        return WholeNumber(w[1], n) && n > 0 ? within(double(n)) : 0;
    }
    if (cmd == "seconds" && w.size() > 1) {
        double s = 0;
        return Number(w[1], s) && s > 0 ? within(s * 60 + 1) : 0;
    }
    if (cmd == "until" && w.size() > 3) {
        double s = 60;
        if (w.size() > 4 && !Number(w[4], s)) return 0;
        return s > 0 ? within(s * 60 + 1) : 0;
    }
    return 0;
}

std::vector<std::string> Lines(std::string_view text) {
    std::vector<std::string> out;
    size_t from = 0;
    while (from <= text.size() && out.size() < 64) {
        size_t end = text.find('\n', from);
        if (end == std::string_view::npos) end = text.size();
        out.emplace_back(text.substr(from, end - from));
        from = end + 1;
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The content files the game set-up reads, found without the executable's location.
    setenv("CASHVAN_CONTENT_DIR", CASHVAN_SOURCE_DIR "/content", 0);
    // Each input's data directory on a RAM disk where there is one: every saved value is synced to disk.
    if (std::filesystem::is_directory("/dev/shm")) setenv("TMPDIR", "/dev/shm", 0);
    return 0;
}

// CASHVAN_FUZZ_ECHO=1 prints each line and its answer to standard error (to see what a seed reaches).
static bool Echo() {
    static const bool echo = std::getenv("CASHVAN_FUZZ_ECHO") != nullptr;
    return echo;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    cv::Driver driver(cv::DriverOptions{});
    long budget = kFrameBudget;
    driver.Handle("load " + std::to_string(kFuzzScene));
    for (const std::string& line : Lines(cv::fuzz::AsText(data, size))) {
        long cost = FrameCost(cv::Driver::Tokenize(line), budget);
        if (cost < 0) continue;
        budget -= cost;
        std::string answer = driver.Handle(line);
        if (Echo()) fprintf(stderr, "> %s\n< %s\n", line.c_str(), answer.c_str());
        if (!answer.empty()) {
            // One well-formed answer object with "ok", whatever the line was.
            auto j = nlohmann::json::parse(answer);
            if (!j.is_object() || !j.contains("ok")) abort();
        }
        if (driver.Finished()) break;
    }
    return 0;
}
