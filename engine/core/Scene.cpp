/*
 * Owns a scene's objects in one flat list and creates, finds, hands over and destroys them. Parent
 * links live on the objects, so Roots and FindPath work the tree out from the list on each call.
 * Take and Adopt together move ownership from one scene to another.
 */
#include "engine/core/Scene.h"

#include <algorithm>

#include "engine/core/Engine.h"

namespace cv {

Scene::Scene(Engine* engine, int index, std::string name) : engine_(engine), index_(index), name_(std::move(name)) {}

Scene::~Scene() {
    // Objects go first, while systems_ is still filled.
    DestroyAllNow();
    systems_.clear();
}

void Scene::DestroyAllNow() {
    // Children before parents, latest first, so nothing points at a freed parent while it goes.
    while (!objects_.empty()) objects_.pop_back();
}

GameObject* Scene::CreateObject(std::string name, GameObject* parent) {
    auto go = std::make_unique<GameObject>(this, std::move(name));
    GameObject* raw = go.get();
    raw->serial_ = engine_ ? engine_->NextSerial() : 0;
    objects_.push_back(std::move(go));
    if (parent) {
        raw->transform().SetParent(&parent->transform(), false);
        // A child created under an inactive parent starts inactive in the hierarchy, whatever its
        // own flag says.
        raw->activeInHierarchy_ = parent->ActiveInHierarchy() && raw->activeSelf_;
    }
    return raw;
}

std::vector<GameObject*> Scene::Roots() const {
    std::vector<GameObject*> out;
    for (auto& o : objects_)
        if (!o->Parent()) out.push_back(o.get());
    return out;
}

std::vector<GameObject*> Scene::FindAll(const std::string& name) const {
    std::vector<GameObject*> out;
    for (auto& o : objects_)
        if (!o->IsDestroyed() && o->Name() == name) out.push_back(o.get());
    return out;
}

GameObject* Scene::FindPath(const std::string& path) const {
    std::string p = path;
    if (!p.empty() && p[0] == '/') p.erase(0, 1);
    auto slash = p.find('/');
    // "/A/B/C" gives first = "A" and passes "B/C" to Find; without a slash the whole string is the
    // root's name.
    std::string first = p.substr(0, slash);
    for (GameObject* r : Roots()) {
        if (r->IsDestroyed() || r->Name() != first) continue;
        if (slash == std::string::npos) return r;
        // Roots may share a name, so a miss under one moves on to the next.
        if (GameObject* g = r->Find(p.substr(slash + 1))) return g;
    }
    return nullptr;
}

// Releases only this one object, not its children, and returns null if the scene does not own it.
std::unique_ptr<GameObject> Scene::Take(GameObject* go) {
    for (auto it = objects_.begin(); it != objects_.end(); ++it) {
        if (it->get() == go) {
            auto p = std::move(*it);
            objects_.erase(it);
            return p;
        }
    }
    return nullptr;
}

void Scene::Adopt(std::unique_ptr<GameObject> go) {
    // go must not be null, so check the result of Take before passing it on.
    go->scene_ = this;
    objects_.push_back(std::move(go));
}

} // namespace cv
