/*
 * Collects click actions in two lists and runs them when Click() finds the button interactable,
 * whether the call comes from a pointer event, the registered operation or other code. The picture
 * is not stored: CurrentSprite() works it out from the press state and the Image at each call.
 */
#include "engine/ui/Button.h"

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/ui/Image.h"

namespace cv {

void Button::AddClick(Component* target, std::string op) {
    bindings_.push_back({target, std::move(op), {}, false});
}

void Button::AddClick(Component* target, std::string op, Value arg) {
    bindings_.push_back({target, std::move(op), {std::move(arg)}, false});
}

void Button::AddClickListener(std::function<void()> fn) {
    // An empty function is dropped here, since calling one in Click() would throw.
    if (fn) listeners_.push_back(std::move(fn));
}

bool Button::Click() {
    if (!IsInteractable()) return false;
    // Copies: a binding may add listeners or destroy this button.
    auto bindings = bindings_;
    auto listeners = listeners_;
    // Built before the bindings run, while the object's name can still be read.
    std::string event = "Click of " + (gameObject() ? gameObject()->Name() : std::string("a button"));
    for (auto& b : bindings)
        b.Invoke(event);
    for (auto& l : listeners)
        l();
    return true;
}

std::string Button::CurrentSprite() const {
    if (!pressedSprite.empty() && IsPressed()) return pressedSprite;
    Image* img = gameObject() ? gameObject()->GetComponent<Image>() : nullptr;
    return img ? img->sprite : std::string();
}

CV_REGISTER_CLASS(Button) {
    r.Field("pressedSprite", &Button::pressedSprite);
    r.Property<bool>(
        "interactable", [](Button& b) { return b.interactable; },
        [](Button& b, bool v) { b.interactable = v; });
    r.Op("Click", &Button::Click);
}

} // namespace cv
