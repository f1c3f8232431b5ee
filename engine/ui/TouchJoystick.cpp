/*
 * Lets one finger steer two axes: the press claims the stick, drags by that pointer update it, and
 * its release or hiding the stick feeds zero. The value, axes and handle are all set in Feed, so
 * they change together.
 */
#include "engine/ui/TouchJoystick.h"

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/input/Input.h"
#include "engine/input/InputModel.h"
#include "engine/ui/Liveness.h"
#include "engine/ui/RectTransform.h"

namespace cv {

void TouchJoystick::OnPointerDown(const PointerEventData& e) {
    if (pointer_ >= 0) return; // one finger steers it
    pointer_ = e.pointerId;
    Follow(e.position);
}

void TouchJoystick::OnDrag(const PointerEventData& e) {
    if (e.pointerId == pointer_) Follow(e.position);
}

void TouchJoystick::OnPointerUp(const PointerEventData& e) {
    if (e.pointerId == pointer_) Release();
}

void TouchJoystick::Follow(Vec2 screenPoint) {
    auto corners = UiScreenCorners(*gameObject());
    // Measured from the middle of the rect, wherever the pivot lies.
    Vec2 offset = screenPoint - (corners[0] + corners[2]) * 0.5f;
    float range = movementRange > 0 ? movementRange : 1;
    Vec2 v = offset / range;
    // With a range of 100, an offset of (300, 400) gives (3, 4), of length 5, and is cut to (0.6,
    // 0.8).
    if (float len = v.Length(); len > 1) v = v / len;
    Feed(v);
}

void TouchJoystick::Release() {
    // Without a holding finger the axes are left alone.
    if (pointer_ < 0) return;
    pointer_ = -1;
    Feed({});
}

void TouchJoystick::Feed(Vec2 v) {
    value_ = v;
    InputModel& m = Input::Model();
    if (!horizontalAxis.empty()) m.SetAxis(horizontalAxis, v.x);
    if (!verticalAxis.empty()) m.SetAxis(verticalAxis, v.y);
    if (handle && IsLiveObject(handle))
        if (auto* rt = handle->GetComponent<RectTransform>()) rt->SetAnchoredPosition(v * movementRange);
}

CV_REGISTER_CLASS(TouchJoystick) {
    r.Field("horizontalAxis", &TouchJoystick::horizontalAxis);
    r.Field("verticalAxis", &TouchJoystick::verticalAxis);
    r.Field("movementRange", &TouchJoystick::movementRange);
}

} // namespace cv
