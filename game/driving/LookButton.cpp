/*
 * Shows and hides the view object; Press and Release are the script operations, and OnDisable
 * shares Release.
 */
#include "game/driving/LookButton.h"

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"

namespace cv {

void LookButton::Press() {
    if (!view) return;
    // Turned back before it is shown, so no frame displays the previous heading.
    view->transform().SetLocalRotation(Quat::Identity());
    view->SetActive(true);
}

void LookButton::Release() {
    // OnDisable can also run during teardown, when the view may already be destroyed.
    if (view && !view->IsDestroyed()) view->SetActive(false);
}

void LookButton::OnDisable() {
    Release();
}

CV_REGISTER_CLASS(LookButton) {
    r.Field("view", &LookButton::view);
    r.Op("Press", &LookButton::Press).Op("Release", &LookButton::Release);
}

} // namespace cv
