#include "engine/core/Engine.h"

namespace cv {
namespace {
void BuildMenuScene(Scene& scene) {}
const bool registered = [] {
    Engine::RegisterSceneBuilder(1, "menu", BuildMenuScene);
    return true;
}();
} // namespace
} // namespace cv
