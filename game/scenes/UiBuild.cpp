/*
 * Builds UI objects in layers: a Place works out the rect values, MakeRect creates the object and
 * copies them onto it, and the panel, image, label, button and slider makers add their components
 * on top. Event bindings are stored on a control by operation name. Each one passes through
 * CheckOp first, so a wrong binding throws while the scene is being built and the control is left
 * without it.
 */
#include "game/scenes/UiBuild.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"

namespace cv::uibuild {

// Equal anchors shrink the anchor area to a point, so sizeDelta is the plain size. At({1, 1}, {90,
// 90}, {-20, -20}) puts the element's top right corner 20 left of and 20 below the parent's.
Place Place::At(Vec2 anchor, Vec2 size, Vec2 offset) {
    Place p;
    p.anchorMin = p.anchorMax = p.pivot = anchor;
    p.sizeDelta = size;
    p.offset = offset;
    return p;
}

Place Place::Centre(Vec2 size, Vec2 offset) {
    return At({0.5f, 0.5f}, size, offset);
}

// The anchors span the parent, so sizeDelta is added to the parent's size and has to be negative
// to inset. With insets of 10 left and 30 right in a parent 200 wide, the width is 200 - 40 = 160
// and the centre moves by (10 - 30) / 2 = -10 to 90, so the element runs from 10 to 170.
Place Place::Fill(Vec2 minInset, Vec2 maxInset) {
    Place p;
    p.anchorMin = {0, 0};
    p.anchorMax = {1, 1};
    p.pivot = {0.5f, 0.5f};
    p.sizeDelta = (minInset + maxInset) * -1.0f;
    p.offset = (minInset - maxInset) * 0.5f;
    return p;
}

namespace {
// The one place where a Place is applied; the makers of laid-out elements all end up here,
// directly or through MakePanel, MakeImage or MakeLabel.
GameObject* MakeRect(Scene& scene, GameObject* parent, const std::string& name, const Place& place) {
    GameObject* go = scene.CreateObject(name, parent);
    auto* rt = go->AddComponent<RectTransform>();
    rt->anchorMin = place.anchorMin;
    rt->anchorMax = place.anchorMax;
    rt->pivot = place.pivot;
    rt->sizeDelta = place.sizeDelta;
    rt->SetAnchoredPosition(place.offset);
    return go;
}
} // namespace

GameObject* MakeCanvas(Scene& scene, const std::string& name, int sortingOrder) {
    GameObject* go = scene.CreateObject(name);
    go->AddComponent<Canvas>()->sortingOrder = sortingOrder;
    return go;
}

GameObject* MakeGroup(Scene& scene, GameObject* parent, const std::string& name, const Place& place) {
    return MakeRect(scene, parent, name, place);
}

Image* MakePanel(Scene& scene, GameObject* parent, const std::string& name, const Place& place, Color colour,
                 const std::string& sprite) {
    auto* img = MakeRect(scene, parent, name, place)->AddComponent<Image>();
    img->color = colour;
    img->sprite = sprite;
    return img;
}

Image* MakeImage(Scene& scene, GameObject* parent, const std::string& name, const Place& place,
                 const std::string& sprite, Color colour) {
    Image* img = MakePanel(scene, parent, name, place, colour, sprite);
    img->raycastTarget = false;
    return img;
}

Image* MakeFillImage(Scene& scene, GameObject* parent, const std::string& name, const Place& place,
                     const std::string& sprite, Color colour, float fill, FillMethod method, int origin) {
    Image* img = MakeImage(scene, parent, name, place, sprite, colour);
    img->type = ImageType::Filled;
    img->fillMethod = method;
    img->fillOrigin = origin;
    img->SetFillAmount(fill);
    return img;
}

Text* MakeLabel(Scene& scene, GameObject* parent, const std::string& name, const std::string& text,
                const Place& place, int fontSize, Color colour, TextAnchor alignment) {
    auto* t = MakeRect(scene, parent, name, place)->AddComponent<Text>();
    t->text = text;
    t->fontSize = fontSize;
    t->color = colour;
    t->alignment = alignment;
    t->raycastTarget = false;
    return t;
}

Button* MakeButton(Scene& scene, GameObject* parent, const std::string& name, const Place& place,
                   const std::string& sprite, Color colour, const std::string& pressedSprite) {
    // Built on MakePanel because MakeImage turns raycastTarget off, and the button needs its
    // picture to catch the press.
    Image* img = MakePanel(scene, parent, name, place, colour, sprite);
    auto* b = img->gameObject()->AddComponent<Button>();
    b->pressedSprite = pressedSprite;
    return b;
}

// Each call adds another "Caption" child; it does not replace an earlier one.
Text* AddCaption(Scene& scene, GameObject* owner, const std::string& text, int fontSize, Color colour) {
    return AddCaption(scene, owner, text, Place::Fill(), fontSize, colour);
}

Text* AddCaption(Scene& scene, GameObject* owner, const std::string& text, const Place& place, int fontSize,
                 Color colour) {
    return MakeLabel(scene, owner, "Caption", text, place, fontSize, colour, TextAnchor::MiddleCenter);
}

// The null test comes first because typeid on a dereferenced null pointer throws std::bad_typeid,
// which would hide the name of the operation. typeid gives the object's actual class, so
// operations of a derived class are found through a Component pointer.
void CheckOp(const Component* target, const std::string& op, size_t arity) {
    if (!target) throw BindError("operation " + op + " bound to a missing target");
    const ClassInfo* info = Registry::Instance().ByType(typeid(*target));
    if (!info)
        throw BindError("operation " + op + " bound to an unregistered class " + typeid(*target).name());
    if (!info->Op(op, arity)) {
        throw BindError(info->name + " has no operation " + op + " taking " + std::to_string(arity) +
                        (arity == 1 ? " argument" : " arguments"));
    }
}

void BindClick(Button* button, Component* target, const std::string& op) {
    CheckOp(target, op, 0);
    button->AddClick(target, op);
}

void BindClick(Button* button, Component* target, const std::string& op, Value arg) {
    CheckOp(target, op, 1);
    button->AddClick(target, op, std::move(arg));
}

void BindEvent(EventTrigger* trigger, EventTriggerType type, Component* target, const std::string& op,
               std::vector<Value> args) {
    // The count must be read before args is moved into the binding.
    CheckOp(target, op, args.size());
    trigger->AddBinding(type, target, op, std::move(args));
}

Slider* MakeSlider(Scene& scene, GameObject* parent, const std::string& name, const Place& place, float start,
                   Color fill, Color track) {
    // The track is the control's rect: a press anywhere on it moves the value there.
    Image* trackImg = MakePanel(scene, parent, name, place, track, "slider_track");
    GameObject* go = trackImg->gameObject();
    auto* s = go->AddComponent<Slider>();
    // Insets of 24 at the bottom and top make the fill a thinner strip: on a track 90 high it is
    // 42 high. Fill and handle come from MakeImage, so presses on them go through to the track.
    Image* fillImg = MakeImage(scene, go, "Fill", Place::Fill({0, 24}, {0, 24}), "slider_fill", fill);
    // Both x anchors are 0 and the y anchors run from 0 to 1, so the handle is 44 wide, as tall as
    // the track and centred on its left edge until the slider moves it.
    Place handle;
    handle.anchorMin = {0, 0};
    handle.anchorMax = {0, 1};
    handle.sizeDelta = {44, 0};
    Image* handleImg = MakeImage(scene, go, "Handle", handle, "slider_handle", palette::kText);
    // Both parts are handed over before the start value is set, so the slider already has them
    // when it takes that value.
    s->fillRect = fillImg->gameObject();
    s->handleRect = handleImg->gameObject();
    s->SetValueWithoutNotify(start);
    return s;
}

void BindValueChanged(Slider* slider, Component* target, const std::string& op) {
    CheckOp(target, op, 0);
    slider->AddValueChanged(target, op);
}

Animator* AddAnimator(GameObject* owner, std::initializer_list<const char*> bools) {
    auto* a = owner->AddComponent<Animator>();
    // An empty list gives an animator without parameters.
    for (const char* b : bools)
        a->AddBool(b, false);
    return a;
}

AudioSource* MakeAudio(Scene& scene, GameObject* parent, const std::string& name, const std::string& clip,
                       bool loop, bool playOnAwake, float volume) {
    auto* a = scene.CreateObject(name, parent)->AddComponent<AudioSource>();
    a->clip = clip;
    a->loop = loop;
    a->playOnAwake = playOnAwake;
    a->SetVolume(volume);
    return a;
}

} // namespace cv::uibuild
