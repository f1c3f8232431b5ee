#pragma once
// A control the player can press and that the event system can select (buttons, sliders). A control that is
// not interactable ignores presses, and pressing it clears the selection.
#include "engine/ui/PointerHandler.h"
#include "engine/ui/UiBehaviour.h"

namespace cv {

class Selectable : public UiBehaviour, public PointerHandler {
  public:
    bool interactable = true;

    bool IsInteractable() const { return interactable && IsActiveAndEnabled(); }
    // Held by a pointer that is still over it (draw the pressed look).
    bool IsPressed() const;
};

} // namespace cv
