/*
 * Keeps a value between 0 and 1 and maps pointer positions to it. Both setters go through Store,
 * which refreshes the visuals and reports whether the value changed; SetValue then calls the
 * bindings first and the listeners after them.
 */
#include "engine/ui/Slider.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/ui/Liveness.h"
#include "engine/ui/RectTransform.h"

namespace cv {

bool Slider::Store(float v) {
    // NaN becomes 0, as it equals nothing, itself included, and would defeat the comparison below.
    v = std::isnan(v) ? 0.0f : Clamp01(v);
    if (v == value_) return false;
    value_ = v;
    UpdateVisuals();
    return true;
}

void Slider::SetValueWithoutNotify(float v) {
    Store(v);
}

void Slider::SetValue(float v) {
    if (!Store(v)) return;
    float now = value_;
    // Copies, so a callback that adds another or sets the slider again cannot disturb these loops;
    // all of them receive the value of this change.
    auto bindings = bindings_;
    auto listeners = listeners_;
    std::string event = "Value change of " + (gameObject() ? gameObject()->Name() : std::string("a slider"));
    for (auto& b : bindings)
        b.Invoke(event, {Value(now)});
    for (auto& l : listeners)
        l(now);
}

void Slider::AddValueChanged(Component* target, std::string op) {
    bindings_.push_back({target, std::move(op), {}, false});
}

void Slider::AddValueChangedWithValue(Component* target, std::string op) {
    bindings_.push_back({target, std::move(op), {}, true});
}

void Slider::AddValueChangedListener(std::function<void(float)> fn) {
    if (fn) listeners_.push_back(std::move(fn));
}

void Slider::DragTo(Vec2 screenPoint) {
    if (!IsInteractable() || !gameObject()) return;
    Vec3 local = transform().InverseTransformPoint({screenPoint.x, screenPoint.y, 0});
    UiRect r = UiLocalRect(*gameObject());
    float width = r.Size().x;
    if (width <= 0) return;
    // With a rect from -150 to 150, a local x of 75 gives 225 / 300 = 0.75; points beyond the ends
    // are clamped by Store.
    SetValue((local.x - r.min.x) / width);
}

void Slider::UpdateVisuals() {
    if (fillRect && IsLiveObject(fillRect))
        if (auto* rt = fillRect->GetComponent<RectTransform>()) {
            rt->anchorMin.x = 0;
            rt->anchorMax.x = value_;
        }
    if (handleRect && IsLiveObject(handleRect))
        if (auto* rt = handleRect->GetComponent<RectTransform>()) rt->anchorMin.x = rt->anchorMax.x = value_;
}

CV_REGISTER_CLASS(Slider) {
    r.Property<float>(
        "value", [](Slider& s) { return s.GetValue(); }, [](Slider& s, float v) { s.SetValue(v); });
    r.Property<bool>(
        "interactable", [](Slider& s) { return s.interactable; },
        [](Slider& s, bool v) { s.interactable = v; });
}

} // namespace cv
