/*
 * Tracks the ids of the fingers on the button and feeds the input model when the first arrives and
 * the last leaves.
 */
#include "engine/ui/TouchButton.h"

#include <algorithm>

#include "engine/core/Registry.h"
#include "engine/input/Input.h"
#include "engine/input/InputModel.h"

namespace cv {

void TouchButton::OnPointerDown(const PointerEventData& e) {
    if (std::find(pointers_.begin(), pointers_.end(), e.pointerId) != pointers_.end()) return;
    pointers_.push_back(e.pointerId);
    // A second finger changes nothing, and lifting one of two keeps the button held.
    if (pointers_.size() == 1) Feed(true);
}

void TouchButton::OnPointerUp(const PointerEventData& e) {
    auto it = std::find(pointers_.begin(), pointers_.end(), e.pointerId);
    if (it == pointers_.end()) return;
    pointers_.erase(it);
    if (pointers_.empty()) Feed(false);
}

void TouchButton::OnDisable() {
    if (pointers_.empty()) return;
    // Clearing the list makes a later release of these fingers a no-op, so Feed(false) runs once.
    pointers_.clear();
    Feed(false);
}

void TouchButton::Feed(bool held) {
    InputModel& m = Input::Model();
    if (!buttonName.empty()) m.SetButton(buttonName, held);
    if (!axisName.empty()) m.SetAxis(axisName, held ? axisValue : 0.0f);
}

CV_REGISTER_CLASS(TouchButton) {
    r.Field("buttonName", &TouchButton::buttonName);
    r.Field("axisName", &TouchButton::axisName);
    r.Field("axisValue", &TouchButton::axisValue);
}

} // namespace cv
