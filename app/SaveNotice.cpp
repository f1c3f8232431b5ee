/*
 * Checks the engine's store at each frame start and, when it first reports a problem, builds a red
 * strip with the reason on a canvas in the persistent scene. The component added to that canvas
 * then counts unscaled time and switches the whole object off. The flag held by the hook, not the
 * component, limits this to one notice.
 */
#include "app/SaveNotice.h"

#include "engine/core/Engine.h"
#include "engine/core/Excerpt.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/store/PrefsStore.h"
#include "game/scenes/UiBuild.h"

namespace cv {

namespace {
// Above every screen and ad overlay of the game.
constexpr int kSortingOrder = 30000;

void Build(Engine& engine, const std::string& reason) {
    using namespace uibuild;
    Scene& scene = engine.PersistentScene();
    GameObject* canvas = MakeCanvas(scene, SaveNotice::kObjectName, kSortingOrder);
    // A strip across the top that lets presses through to the game beneath it.
    Image* strip = MakeImage(scene, canvas, "Message", Place::At({0.5f, 1}, {1100, 64}, {0, -10}), "",
                             Color{0.55f, 0.1f, 0.08f, 0.92f});
    MakeLabel(scene, strip->gameObject(), "Text", SaveNotice::TextFor(reason), Place::Fill({16, 4}, {16, 4}),
              26);
    canvas->AddComponent<SaveNotice>();
}
} // namespace

std::string SaveNotice::TextFor(const std::string& reason) {
    return "progress cannot be saved: " + Excerpt(reason, 120);
}

void SaveNotice::Install(Engine& engine) {
    // Shared so that the flag outlives this call inside the hook. It is set before building, so
    // later frames return early even while the problem lasts.
    auto shown = std::make_shared<bool>(false);
    engine.AddFrameStartHook([&engine, shown] {
        if (*shown || engine.Prefs().Problem().empty()) return;
        *shown = true;
        Build(engine, engine.Prefs().Problem());
    });
}

void SaveNotice::Update() {
    shownFor_ += Time::UnscaledDeltaTime();
    if (shownFor_ >= kShowSeconds) gameObject()->SetActive(false);
}

} // namespace cv
