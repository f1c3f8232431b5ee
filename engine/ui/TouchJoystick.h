#pragma once
// An on-screen joystick of the touch input kit: a finger pressed on it and dragged away from its centre holds
// two named axes at the offset divided by movementRange, kept inside the unit circle; lifting the finger (or
// hiding the stick) returns both to 0. The optional handle follows the finger.
#include <string>

#include "engine/ui/PointerHandler.h"
#include "engine/ui/UiBehaviour.h"

namespace cv {

class GameObject;

class TouchJoystick : public UiBehaviour, public PointerHandler {
  public:
    std::string horizontalAxis = "Joystick Move X";
    std::string verticalAxis = "Joystick Move Y";
    float movementRange = 100; // reference pixels from the centre to full deflection
    GameObject* handle = nullptr;

    Vec2 Deflection() const { return value_; }

    void OnPointerDown(const PointerEventData& e) override;
    void OnDrag(const PointerEventData& e) override;
    void OnPointerUp(const PointerEventData& e) override;
    void OnDisable() override { Release(); }

  private:
    void Follow(Vec2 screenPoint);
    void Feed(Vec2 v);
    void Release();

    int pointer_ = -1;
    Vec2 value_;
};

} // namespace cv
