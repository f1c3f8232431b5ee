#pragma once
// A finger tap on a UI control, for the automation driver and tests: a press at the centre of the control's
// rect that takes effect at the next frame start and a release at the one after, on a pointer of its own.
// Refused (false, with the reason) when the control could not be tapped by a finger: missing, inactive, not a
// control, not interactable, off screen, or covered by something else at its centre.
#include <string>

namespace cv {

class GameObject;

bool TapControl(GameObject* control, std::string* err = nullptr);

} // namespace cv
