/*
 * Ties objects into the hierarchy and into the engine's lifecycle. Each object caches whether it
 * and its ancestors are active; SetActive and SetParent recompute this through RefreshActive,
 * which tells the engine only of real changes and then goes down the tree.
 */
#include "engine/core/GameObject.h"

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/core/Scene.h"

namespace cv {

GameObject::GameObject(Scene* scene, std::string name)
    : scene_(scene), name_(std::move(name)), transform_(this) {}

GameObject::~GameObject() {
    // Components first (they may still read the transform), then unlink from the hierarchy.
    while (!components_.empty())
        components_.pop_back();
    // Children are not owned here; they lose their parent link and live on as roots.
    for (Transform* c : transform_.children_) {
        c->parent_ = nullptr;
        c->ForgetWorld();
    }
    transform_.children_.clear();
    if (transform_.parent_) transform_.parent_->DetachChild(&transform_);
    transform_.parent_ = nullptr;
}

GameObject* GameObject::Parent() const {
    return transform_.Parent() ? transform_.Parent()->gameObject() : nullptr;
}

GameObject* GameObject::Child(int i) const {
    Transform* t = transform_.Child(i);
    return t ? t->gameObject() : nullptr;
}

void GameObject::SetParent(GameObject* parent, bool worldPositionStays) {
    transform_.SetParent(parent ? &parent->transform_ : nullptr, worldPositionStays);
    RefreshActive(parent ? parent->activeInHierarchy_ : true);
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    GameObject* p = Parent();
    RefreshActive(p ? p->activeInHierarchy_ : true);
}

void GameObject::RefreshActive(bool parentActive) {
    bool now = parentActive && activeSelf_;
    // Stops the walk early: a child switched off itself stays inactive when its parent turns on.
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    if (Engine* e = scene_ ? scene_->GetEngine() : nullptr) e->OnObjectActiveChanged(this, now);
    // Children may be re-parented by a callback; walk a copy.
    std::vector<Transform*> kids = transform_.Children();
    for (Transform* c : kids)
        c->gameObject()->RefreshActive(activeInHierarchy_);
}

GameObject* GameObject::Find(const std::string& path) const {
    auto slash = path.find('/');
    std::string first = path.substr(0, slash);
    for (int i = 0; i < ChildCount(); ++i) {
        GameObject* c = Child(i);
        if (c->IsDestroyed() || c->Name() != first) continue;
        if (slash == std::string::npos) return c;
        // Falls through to the next sibling on failure: for "A/B" with two children named A, the
        // second is tried if the first has no B.
        if (GameObject* g = c->Find(path.substr(slash + 1))) return g;
    }
    return nullptr;
}

void GameObject::Attach(std::unique_ptr<Component> c, const std::type_info& type, uint32_t hooks) {
    Component* raw = c.get();
    raw->owner_ = this;
    raw->hooks_ = hooks;
    if (const ClassInfo* ci = Registry::Instance().ByType(type)) {
        raw->class_ = ci;
        raw->priority_ = ci->priority;
    }
    // The owner, hooks and priority are set and the component is listed before OnAttached, which
    // may run Awake at once; Awake can then already find it through GetComponent.
    components_.push_back(std::move(c));
    if (Engine* e = scene_ ? scene_->GetEngine() : nullptr) e->OnAttached(raw);
}

} // namespace cv
