#include "engine/ui/Canvas.h"

#include <algorithm>
#include <functional>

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
    GameObject* go = gameObject();
    if (!go || HasCanvasAbove(*go)) return;
    Vec2 size = Screen::CanvasSize();
    Transform& t = transform();
    Vec3 centre{size.x * 0.5f, size.y * 0.5f, 0};
    if (!(t.Position() == centre)) t.SetPosition(centre);
    if (!(t.Rotation() == Quat::Identity())) t.SetRotation(Quat::Identity());
    if (!(t.LocalScale() == Vec3{1, 1, 1})) t.SetLocalScale({1, 1, 1});
    std::function<void(GameObject*)> walk = [&](GameObject* g) {
        for (int i = 0; i < g->ChildCount(); ++i) {
            GameObject* c = g->Child(i);
            if (auto* rt = c->GetComponent<RectTransform>()) rt->Apply();
            walk(c);
        }
    };
    walk(go);
}

void Canvas::OnEnable() {
    auto& all = EnabledCanvases();
    if (std::find(all.begin(), all.end(), this) == all.end()) all.push_back(this);
    EventSystem::Current();
    Layout();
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
