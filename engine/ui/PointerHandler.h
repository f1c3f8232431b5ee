#pragma once
// What a UI control receives from the event system. A "control" is an object with at least one active and
// enabled component implementing this (buttons, sliders, event triggers, the touch widgets).
#include "engine/core/Math.h"

namespace cv {

class GameObject;

struct PointerEventData {
    int pointerId = 0;
    Vec2 position;                 // reference pixels
    Vec2 delta;                    // movement since the pointer's previous event
    Vec2 pressPosition;            // where the press began
    GameObject* pressed = nullptr; // the control the press began on
};

class PointerHandler {
  public:
    virtual ~PointerHandler() = default;
    virtual void OnPointerDown(const PointerEventData&) {}
    // To the control the press began on, wherever the pointer is released.
    virtual void OnPointerUp(const PointerEventData&) {}
    // Released over the same control it was pressed on.
    virtual void OnPointerClick(const PointerEventData&) {}
    // The pointer moved while its press on this control lasts.
    virtual void OnDrag(const PointerEventData&) {}
};

} // namespace cv
