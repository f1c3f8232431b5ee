#pragma once
// A push button. Its normal picture is the Image's on the same object; pressedSprite (a picture name)
// replaces it while a finger holds the button. A click (press and release on it) calls its bindings in order:
// registered operations first, as a scene binds them, then listeners added by code.
#include <functional>
#include <string>
#include <vector>

#include "engine/ui/OpBinding.h"
#include "engine/ui/Selectable.h"

namespace cv {

class Button : public Selectable {
  public:
    std::string pressedSprite;

    // Binds the click to a registered operation with no argument, or with one (Value(3), Value(0.5f),
    // Value(true), Value("text"), Value(someObject)).
    void AddClick(Component* target, std::string op);
    void AddClick(Component* target, std::string op, Value arg);
    void AddClickListener(std::function<void()> fn);
    const std::vector<OpBinding>& ClickBindings() const { return bindings_; }

    // What a click does: runs the bindings, when the button is active and interactable. Returns whether it
    // ran.
    bool Click();
    // The picture to draw now (pressed, or the Image's picture; empty when neither is set).
    std::string CurrentSprite() const;

    void OnPointerClick(const PointerEventData&) override { Click(); }

  private:
    std::vector<OpBinding> bindings_;
    std::vector<std::function<void()>> listeners_;
};

} // namespace cv
