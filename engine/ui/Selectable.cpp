/*
 * Counts as pressed only while interactable and an event system exists that reports the press.
 */
#include "engine/ui/Selectable.h"

#include "engine/ui/EventSystem.h"

namespace cv {

bool Selectable::IsPressed() const {
    EventSystem* es = EventSystem::Find();
    return IsInteractable() && es && es->IsPressing(gameObject());
}

} // namespace cv
