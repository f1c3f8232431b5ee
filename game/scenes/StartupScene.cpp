#include "engine/core/Engine.h"

namespace cv {
namespace {
void BuildStartupScene(Scene& scene) {}
const bool registered = [] {
    Engine::RegisterSceneBuilder(0, "start-up", BuildStartupScene);
    return true;
}();
} // namespace
} // namespace cv
