/*
 * Converts a pointer circling the wheel into a clamped angle, clockwise positive, and returns it
 * to 0 at a fixed rate once let go. OnPointerDown claims one pointer, OnDrag adds the change in
 * its bearing from the centre, and OnPointerUp frees it. Angle changes go through SetAngle, which
 * keeps the stored value and the visible rotation in step.
 */
#include "kits/steeringwheel/SteeringWheel.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/ui/RectTransform.h"

namespace cv {

float SteeringWheel::GetClampedValue() const {
    // Also catches NaN and avoids dividing by zero.
    if (!(maximumSteeringAngle > 0)) return 0;
    return Clamp(angle_ / maximumSteeringAngle, -1.0f, 1.0f);
}

Vec2 SteeringWheel::Centre() const {
    auto c = UiScreenCorners(*gameObject());
    return (c[0] + c[1] + c[2] + c[3]) * 0.25f;
}

bool SteeringWheel::PointerAngle(Vec2 p, float& deg) const {
    Vec2 d = p - Centre();
    // Within one unit of the centre the bearing is too unstable to use.
    if (d.Length() < 1.0f) return false;
    deg = std::atan2(d.y, d.x) * kRad2Deg;
    return true;
}

void SteeringWheel::SetAngle(float a) {
    float limit = maximumSteeringAngle > 0 ? maximumSteeringAngle : 0;
    angle_ = Clamp(a, -limit, limit);
    // Screen y is up, so a clockwise turn is a negative turn about the screen's z.
    transform().SetLocalRotation(Quat::Euler(0, 0, -angle_));
}

void SteeringWheel::Awake() {
    auto* rt = gameObject()->GetComponent<RectTransform>();
    if (!rt || rt->pivot == Vec2{0.5f, 0.5f}) return;
    Vec2 size = rt->Size();
    // Moving the pivot alone would shift the rectangle, so the position is compensated: pivot (0,
    // 0) with size 200 by 100 shifts by (100, 50).
    Vec2 shift{(0.5f - rt->pivot.x) * size.x, (0.5f - rt->pivot.y) * size.y};
    rt->pivot = {0.5f, 0.5f};
    rt->SetAnchoredPosition(rt->AnchoredPosition() + shift);
}

void SteeringWheel::OnPointerDown(const PointerEventData& e) {
    // While one pointer holds the wheel, presses by others are ignored.
    if (pointer_ >= 0 || !IsInteractable()) return;
    pointer_ = e.pointerId;
    hasLast_ = PointerAngle(e.position, lastPointerDeg_);
}

void SteeringWheel::OnDrag(const PointerEventData& e) {
    if (e.pointerId != pointer_) return;
    float now = 0;
    if (!PointerAngle(e.position, now)) return;
    if (hasLast_) {
        float delta = lastPointerDeg_ - now; // clockwise positive
        // Bearings jump at 180 degrees: going from -170 to 170 gives -340, which wraps to a 20
        // degree clockwise turn.
        while (delta > 180)
            delta -= 360;
        while (delta < -180)
            delta += 360;
        // Turning past the limit is not stored up, so reversing the drag moves the wheel back at
        // once.
        SetAngle(angle_ + delta);
    }
    lastPointerDeg_ = now;
    // After a press too near the centre, the first usable drag only sets the reference bearing and
    // does not turn the wheel.
    hasLast_ = true;
}

void SteeringWheel::OnPointerUp(const PointerEventData& e) {
    if (e.pointerId != pointer_) return;
    pointer_ = -1;
    hasLast_ = false;
}

void SteeringWheel::Update() {
    if (pointer_ >= 0 || angle_ == 0) return;
    float step = wheelReleasedSpeed * Time::DeltaTime();
    // Landing exactly on 0 avoids swinging past it and lets later frames return early.
    if (std::fabs(angle_) <= step)
        SetAngle(0);
    else
        SetAngle(angle_ - (angle_ > 0 ? step : -step));
}

void SteeringWheel::OnDisable() {
    // A pointer left claimed would block both new presses and the return to centre.
    pointer_ = -1;
    hasLast_ = false;
    if (angle_ != 0) SetAngle(0);
}

CV_REGISTER_CLASS(SteeringWheel) {
    r.Field("maximumSteeringAngle", &SteeringWheel::maximumSteeringAngle);
    r.Field("wheelReleasedSpeed", &SteeringWheel::wheelReleasedSpeed);
    r.Getter("value", [](SteeringWheel& w) { return w.GetClampedValue(); });
    r.Getter("angle", [](SteeringWheel& w) { return w.Angle(); });
    r.Getter("held", [](SteeringWheel& w) { return w.IsHeld(); });
}

} // namespace cv
