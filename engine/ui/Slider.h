#pragma once
// A horizontal slider from 0 (left) to 1 (right). The value-changed event fires whenever the value changes,
// by a drag or by code, and not when it is set to the value it already has.
#include <functional>
#include <string>
#include <vector>

#include "engine/ui/OpBinding.h"
#include "engine/ui/Selectable.h"

namespace cv {

class GameObject;

class Slider : public Selectable {
  public:
    // Optional visuals kept in step with the value: the fill's right edge and the handle's anchors follow it.
    GameObject* fillRect = nullptr;
    GameObject* handleRect = nullptr;

    float GetValue() const { return value_; }
    // Clamped to 0..1; fires the value-changed event when the value changes.
    void SetValue(float v);
    void SetValueWithoutNotify(float v);

    // Binds the value-changed event to a registered operation with no argument (it reads the slider
    // itself)...
    void AddValueChanged(Component* target, std::string op);
    // ...or to one that takes the new value as its float argument.
    void AddValueChangedWithValue(Component* target, std::string op);
    void AddValueChangedListener(std::function<void(float)> fn);

    void OnEnable() override { UpdateVisuals(); }
    void OnPointerDown(const PointerEventData& e) override { DragTo(e.position); }
    void OnDrag(const PointerEventData& e) override { DragTo(e.position); }

  private:
    bool Store(float v);
    void DragTo(Vec2 screenPoint);
    void UpdateVisuals();

    float value_ = 0;
    std::vector<OpBinding> bindings_;
    std::vector<std::function<void(float)>> listeners_;
};

} // namespace cv
