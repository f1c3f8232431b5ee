/*
 * Keeps one press record per held pointer id and delivers pointer events from it to the components
 * of the pressed control. The constructor hooks the input model: each event goes through OnPointer
 * to Down, Move or Up, and a second callback, AfterPointers, drives the drags of scene objects.
 * Hit tests lay the canvases out, find the front graphic and climb from it to its control. Object
 * pointers are held across frames, so they are looked up among the live objects before they are
 * dereferenced. Handlers may change the press list, so what is needed after a callback is copied
 * first.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>
#include <stdexcept>

#include "engine/core/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Liveness.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"

namespace cv {
namespace {

// A disabled handler does not count, so ControlOf then climbs on to an ancestor.
bool IsControl(const GameObject& go) {
    for (auto& c : go.Components())
        if (c->IsActiveAndEnabled() && dynamic_cast<PointerHandler*>(c.get())) return true;
    return false;
}

// The first enabled graphic that catches raycasts settles the answer: the test uses the object's
// rect, which further graphics on the same object share.
bool IsHitTarget(const GameObject& go, Vec2 p) {
    for (Graphic* g : go.GetComponents<Graphic>())
        if (g->raycastTarget && g->IsActiveAndEnabled()) return UiContains(go, p);
    return false;
}

// Children are tried last to first and before the object itself, the reverse of drawing order. A
// parent's rect is not tested first, so a child reaching outside it can still be hit.
GameObject* FrontMost(GameObject* go, Vec2 p) {
    if (!go->ActiveInHierarchy() || go->IsDestroyed()) return nullptr;
    for (int i = go->ChildCount() - 1; i >= 0; --i)
        if (GameObject* hit = FrontMost(go->Child(i), p)) return hit;
    return IsHitTarget(*go, p) ? go : nullptr;
}

// The root is tested before the climb stops, so a handler on the canvas itself can take events but
// one above it cannot.
GameObject* ControlOf(GameObject* hit, const GameObject* root) {
    for (GameObject* g = hit; g; g = g->Parent()) {
        if (IsControl(*g)) return g;
        if (g == root) break;
    }
    return nullptr;
}

// Calls each live pointer handler on the control; a callback may hide or destroy things, so every step
// checks.
template <class F> void Dispatch(GameObject* control, F&& call) {
    if (!IsLiveObject(control) || !control->ActiveInHierarchy()) return;
    // Iterating the component list directly would break if a handler added or removed components.
    // Ones added during the dispatch are not called.
    std::vector<Component*> comps;
    for (auto& c : control->Components())
        comps.push_back(c.get());
    for (Component* c : comps) {
        if (!IsLiveObject(control)) return;
        auto& now = control->Components();
        // Only addresses are compared here, so a component freed by an earlier handler is never
        // dereferenced.
        bool present = std::any_of(now.begin(), now.end(), [&](auto& k) { return k.get() == c; });
        if (!present || !c->IsActiveAndEnabled()) continue;
        if (auto* h = dynamic_cast<PointerHandler*>(c)) call(*h);
    }
}

PointerEventData Data(int id, Vec2 pos, Vec2 delta, Vec2 pressPos, GameObject* pressed) {
    PointerEventData d;
    d.pointerId = id;
    d.position = pos;
    d.delta = delta;
    d.pressPosition = pressPos;
    d.pressed = pressed;
    return d;
}
} // namespace

// The listeners capture this, so the object has to stay at its address while they are registered.
// Without a running engine nothing is registered and no events arrive.
EventSystem::EventSystem() {
    if (Engine* e = Engine::Current())
        e->Service<InputModel>().AddPointerListener([this](const PointerEvent& ev) { OnPointer(ev); },
                                                    [this] { AfterPointers(); });
}

EventSystem& EventSystem::Current() {
    Engine* e = Engine::Current();
    if (!e) throw std::logic_error("EventSystem::Current() needs a running engine");
    return e->Service<EventSystem>();
}

EventSystem* EventSystem::Find() {
    Engine* e = Engine::Current();
    return e ? e->FindService<EventSystem>() : nullptr;
}

// The stored pointer may outlive its object, so liveness is checked at each read.
GameObject* EventSystem::CurrentSelectedGameObject() const {
    return IsLiveObject(selected_) ? selected_ : nullptr;
}

void EventSystem::SetSelectedGameObject(GameObject* go) {
    selected_ = go;
}

EventSystem::Hit EventSystem::RaycastAt(Vec2 point) const {
    Canvas::LayoutAll();
    return RaycastLaidOut(point);
}

// Roots come back to front, hence the reverse walk. The first graphic hit ends the search even
// with a null control, which is how a plain panel shields the canvases behind it.
EventSystem::Hit EventSystem::RaycastLaidOut(Vec2 point) {
    std::vector<Canvas*> canvases = Canvas::Roots();
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        GameObject* root = (*it)->gameObject();
        if (GameObject* hit = FrontMost(root, point)) return {hit, ControlOf(hit, root)};
    }
    return {};
}

bool EventSystem::IsPointerOverGameObject(int pointerId) const {
    Engine* e = Engine::Current();
    const PointerState* p = e ? e->Service<InputModel>().Pointer(pointerId) : nullptr;
    return p && RaycastAt(p->position).graphic != nullptr;
}

// Hover changes only on Down, Move and Forget, so a control that slides away under a motionless
// finger counts as pressed until the next move.
bool EventSystem::IsPressing(const GameObject* control) const {
    if (!control) return false;
    return std::any_of(presses_.begin(), presses_.end(),
                       [&](const Press& p) { return p.control == control && p.hover == control; });
}

GameObject* EventSystem::PressedControl(int pointerId) const {
    for (auto& p : presses_)
        if (p.id == pointerId) return IsLiveObject(p.control) ? p.control : nullptr;
    return nullptr;
}

// The press records themselves stay: a later Move or Up of that pointer still finds its record but
// has no control to call.
void EventSystem::Forget(const GameObject* go) {
    if (!go) return;
    if (selected_ == go) selected_ = nullptr;
    for (auto& p : presses_) {
        if (p.control == go) p.control = nullptr;
        if (p.hover == go) p.hover = nullptr;
        if (p.world == go) p.world = nullptr;
    }
}

EventSystem::Press* EventSystem::FindPress(int id) {
    for (auto& p : presses_)
        if (p.id == id) return &p;
    return nullptr;
}

void EventSystem::OnPointer(const PointerEvent& e) {
    switch (e.kind) {
    case PointerEvent::Kind::Down:
        Down(e);
        break;
    case PointerEvent::Kind::Move:
        Move(e);
        break;
    case PointerEvent::Kind::Up:
        Up(e);
        break;
    }
}

// An earlier press with the same id is dropped first, which keeps FindPress down to one match per
// pointer.
void EventSystem::Down(const PointerEvent& e) {
    presses_.erase(
        std::remove_if(presses_.begin(), presses_.end(), [&](const Press& p) { return p.id == e.id; }),
        presses_.end());
    Hit hit = RaycastAt(e.position);
    Press press;
    press.id = e.id;
    press.control = press.hover = hit.control;
    press.pressPosition = press.lastPosition = e.position;

    // The selection is settled before OnPointerDown runs, so a handler sees the new one and may
    // replace it.
    selected_ = nullptr;
    if (hit.control)
        if (auto* s = hit.control->GetComponent<Selectable>(); s && s->IsInteractable())
            selected_ = hit.control;

    if (!hit.graphic && picker_) {
        GameObject* picked = picker_(e.position);
        press.world = IsLiveObject(picked) ? picked : nullptr;
    }
    // Stored before the dispatch, so IsPressing already holds inside OnPointerDown.
    presses_.push_back(press);
    if (press.control) {
        PointerEventData d = Data(e.id, e.position, {}, e.position, press.control);
        Dispatch(press.control, [&](PointerHandler& h) { h.OnPointerDown(d); });
    }
}

// A pointer that is not held has no record and its moves are ignored. The delta is measured from
// the previous event: from (100, 50) to (110, 50) gives (10, 0). The record is not touched after
// the dispatch, since a handler may change the list and leave p dangling.
void EventSystem::Move(const PointerEvent& e) {
    Press* p = FindPress(e.id);
    if (!p) return;
    Vec2 delta = e.position - p->lastPosition;
    p->lastPosition = e.position;
    GameObject* control = p->control;
    Vec2 pressPos = p->pressPosition;
    p->hover = RaycastAt(e.position).control;
    if (control) {
        PointerEventData d = Data(e.id, e.position, delta, pressPos, control);
        Dispatch(control, [&](PointerHandler& h) { h.OnDrag(d); });
    }
}

void EventSystem::Up(const PointerEvent& e) {
    Press* found = FindPress(e.id);
    if (!found) return;
    // Copied because the erase below invalidates the pointer. The press is gone before the
    // handlers run, so PressedControl no longer reports this one in OnPointerUp.
    Press p = *found;
    presses_.erase(
        std::remove_if(presses_.begin(), presses_.end(), [&](const Press& q) { return q.id == e.id; }),
        presses_.end());
    if (!p.control) return;
    // Whether it is a click is decided by what is under the pointer before the release is handled.
    bool click = RaycastAt(e.position).control == p.control;
    PointerEventData d = Data(e.id, e.position, e.position - p.lastPosition, p.pressPosition, p.control);
    Dispatch(p.control, [&](PointerHandler& h) { h.OnPointerUp(d); });
    // If OnPointerUp hid or destroyed the control, Dispatch drops the click.
    if (click) Dispatch(p.control, [&](PointerHandler& h) { h.OnPointerClick(d); });
}

void EventSystem::AfterPointers() {
    // Drags are collected before any callback runs, since callbacks may change the press list. The
    // first pass after a press only clears justPressed; dragging starts with the next.
    std::vector<std::pair<int, GameObject*>> drags;
    for (auto& p : presses_) {
        if (p.world && !p.justPressed) drags.push_back({p.id, p.world});
        p.justPressed = false;
    }
    for (auto& [id, go] : drags) {
        if (!IsLiveObject(go)) {
            // Looked up again by id, as an earlier callback may have removed it. Clearing it keeps
            // a new object at the same address from being dragged.
            if (Press* p = FindPress(id)) p->world = nullptr;
            continue;
        }
        // An inactive object keeps its press, and its drags resume if it is activated again while
        // the pointer is held.
        if (!go->ActiveInHierarchy()) continue;
        std::vector<Component*> comps;
        for (auto& c : go->Components())
            comps.push_back(c.get());
        for (Component* c : comps) {
            if (!IsLiveObject(go)) break;
            auto& now = go->Components();
            if (std::any_of(now.begin(), now.end(), [&](auto& k) { return k.get() == c; }) &&
                c->IsActiveAndEnabled())
                c->OnPointerDrag();
        }
    }
}

} // namespace cv
