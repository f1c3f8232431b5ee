#pragma once
// A small kit for building UI trees in scene builders, on the 1280 x 720 reference canvas (origin bottom
// left, y up). Every maker creates one scene object under `parent`, gives it a RectTransform placed by a
// `Place`, adds the components named in its name and returns the main one; `->gameObject()` gives the object.
//
//   GameObject* canvas = uibuild::MakeCanvas(scene, "MenuCanvas");
//   Image* window = uibuild::MakePanel(scene, canvas, "Window", Place::Centre({760, 520}), palette::kPanel);
//   Button* close = uibuild::MakeButton(scene, window->gameObject(), "Close",
//                                       Place::At({1, 1}, {90, 90}, {-20, -20}), "btn_close", palette::kRed);
//   uibuild::BindClick(close, manager, &UIManager::CrossBtn, Value(screen));
//
// Pictures are names the renderer draws procedurally ("btn_play", "lock"); an empty name draws the colour.
// Controls should be at least kMinTouch reference pixels on their short side.
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <typeinfo>

#include "engine/core/Math.h"
#include "engine/core/Registry.h"
#include "engine/core/Value.h"
#include "engine/ui/Color.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace cv {

class Animator;
class AudioSource;
class Button;
class Component;
class GameObject;
class Scene;
class Slider;

namespace uibuild {

constexpr float kMinTouch = 90;

// Where an element sits in its parent's rect.
struct Place {
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 sizeDelta{100, 100};
    Vec2 offset{};

    // A fixed size at an anchor point of the parent ({0,0} bottom left, {1,1} top right), the element's own
    // matching point on it, moved by `offset`.
    static Place At(Vec2 anchor, Vec2 size, Vec2 offset = {});
    // A fixed size at the parent's centre, moved by `offset`.
    static Place Centre(Vec2 size, Vec2 offset = {});
    // The parent's whole rect, inset by `minInset` (left, bottom) and `maxInset` (right, top).
    static Place Fill(Vec2 minInset = {}, Vec2 maxInset = {});
};

// The game's colours: night-blue panels, warm gold accents, clear green for go and red for close.
namespace palette {
constexpr Color kBackdrop{0.06f, 0.09f, 0.16f, 1};
constexpr Color kDim{0, 0, 0, 0.6f};
constexpr Color kPanel{0.13f, 0.19f, 0.31f, 0.96f};
constexpr Color kPanelLight{0.22f, 0.31f, 0.47f, 1};
constexpr Color kGold{0.98f, 0.76f, 0.2f, 1};
constexpr Color kGreen{0.2f, 0.72f, 0.36f, 1};
constexpr Color kBlue{0.2f, 0.52f, 0.9f, 1};
constexpr Color kRed{0.86f, 0.26f, 0.24f, 1};
constexpr Color kText{0.97f, 0.97f, 0.95f, 1};
constexpr Color kTextDark{0.08f, 0.1f, 0.15f, 1};
constexpr Color kTrack{0.05f, 0.07f, 0.12f, 1};
constexpr Color kLockTint{0.04f, 0.05f, 0.09f, 0.82f};
constexpr Color kOfferTint{0.55f, 0.2f, 0.75f, 0.9f};
} // namespace palette

// A root canvas covering the screen; higher sortingOrder draws on top of other canvases.
GameObject* MakeCanvas(Scene& scene, const std::string& name, int sortingOrder = 0);
// A plain rect with no graphic: a container for layout and for switching a group on and off.
GameObject* MakeGroup(Scene& scene, GameObject* parent, const std::string& name, const Place& place);
// A flat or pictured panel. It catches presses, so it blocks the controls beneath it.
Image* MakePanel(Scene& scene, GameObject* parent, const std::string& name, const Place& place, Color colour,
                 const std::string& sprite = "");
// A picture that lets presses through to what lies beneath (decoration, icons on buttons).
Image* MakeImage(Scene& scene, GameObject* parent, const std::string& name, const Place& place,
                 const std::string& sprite, Color colour = Color::White());
// A bar that shows only `fill` (0..1) of itself, filling in `method` from `origin` (horizontal: 0 left).
Image* MakeFillImage(Scene& scene, GameObject* parent, const std::string& name, const Place& place,
                     const std::string& sprite, Color colour, float fill = 0,
                     FillMethod method = FillMethod::Horizontal, int origin = 0);
// A text label; it lets presses through.
Text* MakeLabel(Scene& scene, GameObject* parent, const std::string& name, const std::string& text,
                const Place& place, int fontSize = 32, Color colour = palette::kText,
                TextAnchor alignment = TextAnchor::MiddleCenter);
// A push button: an Image (its normal picture) and a Button. Add a caption with AddCaption after any children
// that must keep a fixed child index.
Button* MakeButton(Scene& scene, GameObject* parent, const std::string& name, const Place& place,
                   const std::string& sprite, Color colour, const std::string& pressedSprite = "");
// A label child for a button (or any element): centred, or at `place`.
Text* AddCaption(Scene& scene, GameObject* owner, const std::string& text, int fontSize = 30,
                 Color colour = palette::kText);
Text* AddCaption(Scene& scene, GameObject* owner, const std::string& text, const Place& place, int fontSize,
                 Color colour = palette::kText);
// A binding its target cannot take: a builder's mistake, reported when the scene is built rather than as a
// log line when a player first presses the control.
class BindError : public std::logic_error {
  public:
    using std::logic_error::logic_error;
};

// Throws BindError unless `target` exists and its class has operation `op` taking `arity` arguments.
void CheckOp(const Component* target, const std::string& op, size_t arity);

// The registered name of member operation `fn` on T, checked to take `arity` arguments; BindError when T does
// not register it.
template <class T, class C, class F> std::string OpName(T* target, F C::*fn, size_t arity) {
    const OpInfo* op = OpForMember<T>(fn);
    if (!target || !op) {
        throw BindError(std::string(target ? "a member of " : "a missing ") + typeid(T).name() +
                        (target ? " that is not a registered operation" : " target"));
    }
    CheckOp(target, op->name, arity);
    return op->name;
}

// Binds a button's click to a registered operation of `target` (no argument, or one fixed argument), named
// by its member function so that a misspelt operation does not compile and an unregistered one fails the
// scene build.
template <class T, class C, class F> void BindClick(Button* button, T* target, F C::*op);
template <class T, class C, class F> void BindClick(Button* button, T* target, F C::*op, Value arg);
// The same by registered name, for a binding chosen from data; checked the same way.
void BindClick(Button* button, Component* target, const std::string& op);
void BindClick(Button* button, Component* target, const std::string& op, Value arg);
// A horizontal slider 0..1: a track that takes presses and drags, a fill up to the value and a handle. It
// starts at `start` without firing its value-changed event.
Slider* MakeSlider(Scene& scene, GameObject* parent, const std::string& name, const Place& place,
                   float start = 1, Color fill = palette::kGold, Color track = palette::kTrack);
// Binds the slider's value-changed event to a registered operation with no argument (it reads the slider).
void BindValueChanged(Slider* slider, Component* target, const std::string& op);
template <class T, class C, class F> void BindValueChanged(Slider* slider, T* target, F C::*op) {
    BindValueChanged(slider, target, OpName(target, op, 0));
}
// Binds one pointer event of a trigger to a member operation with fixed arguments, checked as BindClick is.
void BindEvent(EventTrigger* trigger, EventTriggerType type, Component* target, const std::string& op,
               std::vector<Value> args = {});
template <class T, class C, class F>
void BindEvent(EventTrigger* trigger, EventTriggerType type, T* target, F C::*op,
               std::vector<Value> args = {}) {
    size_t arity = args.size();
    BindEvent(trigger, type, target, OpName(target, op, arity), std::move(args));
}
// An animator with the given bool parameters, all false.
Animator* AddAnimator(GameObject* owner, std::initializer_list<const char*> bools);
// An audio source on its own object (no rect: sound is not laid out).
AudioSource* MakeAudio(Scene& scene, GameObject* parent, const std::string& name, const std::string& clip,
                       bool loop, bool playOnAwake, float volume = 1);

template <class T, class C, class F> void BindClick(Button* button, T* target, F C::*op) {
    BindClick(button, target, OpName(target, op, 0));
}
template <class T, class C, class F> void BindClick(Button* button, T* target, F C::*op, Value arg) {
    BindClick(button, target, OpName(target, op, 1), std::move(arg));
}

} // namespace uibuild
} // namespace cv
