#pragma once
// The on-screen steering wheel (steering-wheel kit): a UI wheel that a finger turns by dragging around its
// centre, up to maximumSteeringAngle either way, and that springs back to the centre once released. Its value
// is the wheel angle over the maximum, -1 (full left) .. 1 (full right). It is a selectable control, so a
// drag that begins on it belongs to the UI, not to the 3D view.
#include "engine/ui/Selectable.h"

namespace cv {

class SteeringWheel : public Selectable {
  public:
    float maximumSteeringAngle = 200; // degrees of wheel turn at full steer
    float wheelReleasedSpeed = 400;   // degrees per second back to the centre after release

    // Current wheel angle over the maximum: -1 .. 1, positive to the right (clockwise on screen).
    float GetClampedValue() const;
    float Angle() const { return angle_; }
    bool IsHeld() const { return pointer_ >= 0; }

    // Turns about its own centre: a wheel laid out from a corner has its pivot moved to the middle, in place.
    void Awake() override;
    void OnPointerDown(const PointerEventData& e) override;
    void OnDrag(const PointerEventData& e) override;
    void OnPointerUp(const PointerEventData& e) override;
    void Update() override;
    // Hidden while held: let go and centre at once, so a hidden wheel never keeps the van turning.
    void OnDisable() override;

  private:
    Vec2 Centre() const;
    // Screen angle of the pointer around the centre, degrees counter-clockwise; false at the very centre.
    bool PointerAngle(Vec2 p, float& deg) const;
    void SetAngle(float a);

    int pointer_ = -1;
    float angle_ = 0;
    float lastPointerDeg_ = 0;
    bool hasLast_ = false;
};

} // namespace cv
