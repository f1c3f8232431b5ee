/*
 * Owns the game objects and subsystems of one scene and hands out raw pointers to them. What the
 * lookups return does not keep an object alive, so a caller must not hold it past the object's
 * life. Subsystems are kept one per concrete type and found by that type, and the const views let
 * callers walk both lists without changing them.
 */
#pragma once
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/core/GameObject.h"

namespace cv {

class Engine;

// A per-scene subsystem (physics world, navigation): stepped by the engine's frame loop.
class SceneSystem {
public:
    virtual ~SceneSystem() = default;
    virtual void FixedStep(float dt) {}
    virtual void FrameUpdate(float dt) {}
};

class Scene {
public:
    Scene(Engine* engine, int index, std::string name);
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    ~Scene();

    int Index() const { return index_; }
    const std::string& Name() const { return name_; }
    Engine* GetEngine() const { return engine_; }
    bool Building() const { return building_; }

    GameObject* CreateObject(std::string name, GameObject* parent = nullptr);
    const std::vector<std::unique_ptr<GameObject>>& Objects() const { return objects_; }
    std::vector<GameObject*> Roots() const;
    // Objects by name in scene order, including inactive ones.
    std::vector<GameObject*> FindAll(const std::string& name) const;
    // "/Root/Child/Grandchild": the first match along the names.
    GameObject* FindPath(const std::string& path) const;

    template <class T>
    T* System() const {
        // The type must match exactly: a system added as a derived class is not found through its
        // base. The match is also what makes the static_cast valid.
        for (auto& s : systems_)
            if (s.first == typeid(T)) return static_cast<T*>(s.second.get());
        return nullptr;
    }
    template <class T, class... Args>
    T& AddSystem(Args&&... args) {
        // A second call for the same T returns the existing system and ignores the arguments. The
        // reference outlives growth of systems_, since only the unique_ptr moves.
        if (T* t = System<T>()) return *t;
        auto p = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *p;
        systems_.emplace_back(typeid(T), std::move(p));
        return ref;
    }
    const std::vector<std::pair<std::type_index, std::unique_ptr<SceneSystem>>>& Systems() const { return systems_; }

private:
    friend class Engine;
    std::unique_ptr<GameObject> Take(GameObject* go);
    void Adopt(std::unique_ptr<GameObject> go);
    void DestroyAllNow();

    Engine* engine_;
    int index_;
    std::string name_;
    bool building_ = false;
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<std::pair<std::type_index, std::unique_ptr<SceneSystem>>> systems_;
};

} // namespace cv
