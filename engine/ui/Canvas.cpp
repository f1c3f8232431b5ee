/*
 * Keeps one shared list of enabled canvases and lays out the object tree under each root, a canvas
 * with no other above it. Enabling a canvas lists it and lays out its tree at once, hidden objects
 * included; later passes through LayoutAll() skip hidden branches. Sizes flow downward: a parent's
 * size and pivot must be known before its children are placed.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/input/Screen.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"

namespace cv {
namespace {
std::vector<Canvas*>& EnabledCanvases() {
    static std::vector<Canvas*> all;
    return all;
}

// A disabled canvas above counts too, so a nested one does not become a root while the outer one
// is off.
bool HasCanvasAbove(const GameObject& go) {
    for (GameObject* p = go.Parent(); p; p = p->Parent())
        if (p->GetComponent<Canvas>()) return true;
    return false;
}
} // namespace

void UiBehaviour::OnDestroy() {
    if (EventSystem* es = EventSystem::Find()) es->Forget(gameObject());
}

bool Canvas::IsRootCanvas(const GameObject& go) {
    Canvas* c = go.GetComponent<Canvas>();
    return c && c->Enabled() && !HasCanvasAbove(go);
}

// Climbs to the top and keeps the last canvas met, so the outermost wins, enabled or not; null
// when there is none.
Canvas* Canvas::RootOf(const GameObject* go) {
    Canvas* found = nullptr;
    for (const GameObject* g = go; g; g = g->Parent())
        if (Canvas* c = g->GetComponent<Canvas>()) found = c;
    return found;
}

std::vector<Canvas*> Canvas::Roots() {
    std::vector<Canvas*> out;
    for (Canvas* c : EnabledCanvases())
        if (c->IsActiveAndEnabled() && !HasCanvasAbove(*c->gameObject())) out.push_back(c);
    // Lower sortingOrder first, then lower serial: orders 5, 0, 0 with serials 1, 7, 3 come out as
    // serials 3, 7, 1.
    std::stable_sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) {
        return a->sortingOrder != b->sortingOrder ? a->sortingOrder < b->sortingOrder
                                                  : a->Serial() < b->Serial();
    });
    return out;
}

void Canvas::LayoutAll() {
    for (Canvas* c : Roots())
        c->Layout();
}

void Canvas::Layout() {
    Layout(false);
}

void Canvas::Layout(bool includeInactive) {
    GameObject* go = gameObject();
    // A nested canvas is laid out by the walk from its root, like any other child.
    if (!go || HasCanvasAbove(*go)) return;
    Vec2 size = Screen::CanvasSize();
    Transform& t = transform();
    Vec3 centre{size.x * 0.5f, size.y * 0.5f, 0};
    // A root sits at the middle of the canvas area, (400, 300) for 800 by 600; each value is
    // written only when it differs.
    if (!(t.Position() == centre)) t.SetPosition(centre);
    if (!(t.Rotation() == Quat::Identity())) t.SetRotation(Quat::Identity());
    if (!(t.LocalScale() == Vec3{1, 1, 1})) t.SetLocalScale({1, 1, 1});
    // Everything below has this canvas above it, so each object's size follows from its parent's alone.
    LayoutChildren(*go, UiSize(*go), UiPivot(*go), includeInactive);
}

void Canvas::LayoutChildren(GameObject& parent, Vec2 parentSize, Vec2 parentPivot, bool includeInactive) {
    for (int i = 0; i < parent.ChildCount(); ++i) {
        GameObject* c = parent.Child(i);
        // Hidden objects wait: RectTransform::OnEnable places them when they come back.
        if (!includeInactive && !c->ActiveSelf()) continue;
        // An object without a RectTransform passes its parent's size on unchanged, with a centred
        // pivot.
        Vec2 size = parentSize, pivot{0.5f, 0.5f};
        if (auto* rt = c->GetComponent<RectTransform>()) {
            rt->Apply(parentSize, parentPivot);
            size = rt->SizeIn(parentSize);
            pivot = rt->pivot;
        }
        LayoutChildren(*c, size, pivot, includeInactive);
    }
}

void Canvas::OnEnable() {
    auto& all = EnabledCanvases();
    // Listed once at most, or Roots() would return it twice.
    if (std::find(all.begin(), all.end(), this) == all.end()) all.push_back(this);
    EventSystem::Current();
    // Hidden objects too, once: each then has a place to keep while it is hidden.
    Layout(true);
}

void Canvas::OnDisable() {
    auto& all = EnabledCanvases();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

CV_REGISTER_CLASS(Canvas) {
    // Late in every phase: its late tick lays the tree out after the scripts have moved things.
    r.Priority(1000);
    r.Field("sortingOrder", &Canvas::sortingOrder);
}

} // namespace cv
