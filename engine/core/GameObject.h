/*
 * Defines an object as a name, a tag, a transform and an owned list of components. AddComponent
 * works out at compile time which per-frame hooks a type overrides and passes the mask along, so
 * the engine lists the component only in the phases it needs. Lookups use dynamic_cast, so asking
 * for a base type also finds derived ones, and they leave out destroyed components.
 */
#pragma once
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"

namespace cv {

class Scene;

// &T::Update has the type void (Component::*)() only while no class between Component and T
// redeclares Update; an override in T or an intermediate base changes the type and sets the bit.
// Each hook must be accessible and not overloaded in T, or the expression does not compile.
template <class T> constexpr uint32_t HookMaskOf() {
    uint32_t m = 0;
    if constexpr (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) m |= kHookUpdate;
    if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>) m |= kHookLateUpdate;
    if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>) m |= kHookFixedUpdate;
    if constexpr (!std::is_same_v<decltype(&T::OnPointerDrag), void (Component::*)()>) m |= kHookPointerDrag;
    if constexpr (!std::is_same_v<decltype(&T::OnTriggerStay), void (Component::*)(Collider&)>)
        m |= kHookTriggerStay;
    return m;
}

class GameObject {
  public:
    GameObject(Scene* scene, std::string name);
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject();

    const std::string& Name() const { return name_; }
    void SetName(std::string n) { name_ = std::move(n); }
    const std::string& Tag() const { return tag_; }
    void SetTag(std::string t) { tag_ = std::move(t); }
    bool CompareTag(const std::string& t) const { return tag_ == t; }

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    Scene* GetScene() const { return scene_; }
    // Unique for the engine's life: tells an object from a later one made at the same address.
    uint64_t Serial() const { return serial_; }

    bool ActiveSelf() const { return activeSelf_; }
    bool ActiveInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);
    bool IsDestroyed() const { return destroyed_; }

    GameObject* Parent() const;
    GameObject* Child(int i) const;
    int ChildCount() const { return transform_.ChildCount(); }
    void SetParent(GameObject* parent, bool worldPositionStays = false);

    // The object keeps ownership. On an active object outside a scene build, Awake and OnEnable
    // have already run when this returns, so values set through the returned pointer come too late
    // for them.
    template <class T, class... Args> T* AddComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        Attach(std::move(c), typeid(T), HookMaskOf<T>());
        return raw;
    }
    // With several matches, the one attached first wins.
    template <class T> T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroyed()) return t;
        return nullptr;
    }
    template <class T> std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroyed()) out.push_back(t);
        return out;
    }
    // Searches depth first, this object before its children.
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const {
        if (includeInactive || activeInHierarchy_)
            if (T* t = GetComponent<T>()) return t;
        for (int i = 0; i < ChildCount(); ++i)
            if (T* t = Child(i)->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }
    // Finds a descendant by a slash-separated path of names ("Panel/Child").
    GameObject* Find(const std::string& path) const;

  private:
    friend class Scene;
    friend class Engine;
    void Attach(std::unique_ptr<Component> c, const std::type_info& type, uint32_t hooks);
    void RefreshActive(bool parentActive);

    // Not owned; when null, the engine is not told of attached components or activity changes.
    Scene* scene_;
    std::string name_;
    std::string tag_ = "Untagged";
    Transform transform_;
    bool activeSelf_ = true;
    // Cached result of activeSelf_ and the parent's own cached value, kept current by
    // RefreshActive.
    bool activeInHierarchy_ = true;
    // Set as soon as Engine::Destroy is called, while the object itself stays in memory until the
    // engine finalizes it.
    bool destroyed_ = false;
    bool dontDestroyOnLoad_ = false;
    uint64_t serial_ = 0;
    std::vector<std::unique_ptr<Component>> components_;
};

} // namespace cv
