#include "engine/core/Engine.h"

namespace cv {
namespace {
void BuildGameplayScene(Scene& scene) {}
const bool registered = [] {
    Engine::RegisterSceneBuilder(3, "gameplay", BuildGameplayScene);
    return true;
}();
} // namespace
} // namespace cv
