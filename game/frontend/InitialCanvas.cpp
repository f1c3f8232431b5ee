#include "game/frontend/InitialCanvas.h"

#include "engine/core/Helpers.h"
#include "engine/core/Registry.h"
#include "game/frontend/AdsBridge.h"

namespace cv {

void InitialCanvas::OnEnable() {
    StartRoutine(this, Wait(kWaitSeconds));
}

// Deactivating the object ends the wait already; a disabled script must not load the menu either.
void InitialCanvas::OnDisable() {
    StopAllRoutines(this);
}

Routine InitialCanvas::Wait(float wait) {
    co_await WaitForSeconds(wait);
    frontend::ShowAppOpen();
    SceneManager::LoadScene(SceneManager::ActiveSceneIndex() + 1);
}

CV_REGISTER_CLASS(InitialCanvas) {}

} // namespace cv
