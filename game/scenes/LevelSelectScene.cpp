#include "engine/core/Engine.h"

namespace cv {
namespace {
void BuildLevelSelectScene(Scene& scene) {}
const bool registered = [] {
    Engine::RegisterSceneBuilder(2, "level-selection", BuildLevelSelectScene);
    return true;
}();
} // namespace
} // namespace cv
