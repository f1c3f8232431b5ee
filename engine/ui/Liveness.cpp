/*
 * Searches the loaded scenes for a pointer by address, so a freed one can be asked about without
 * being dereferenced.
 */
#include "engine/ui/Liveness.h"

#include "engine/core/Engine.h"

namespace cv {

bool IsLiveObject(const GameObject* go) {
    Engine* e = Engine::Current();
    if (!go || !e) return false;
    // An object marked destroyed but still listed counts as dead.
    for (Scene* s : e->LoadedScenes())
        for (auto& o : s->Objects())
            if (o.get() == go) return !o->IsDestroyed();
    return false;
}

// A component is dead as soon as its object is, even if not marked itself.
bool IsLiveComponent(const Component* c) {
    Engine* e = Engine::Current();
    if (!c || !e) return false;
    for (Scene* s : e->LoadedScenes())
        for (auto& o : s->Objects())
            for (auto& k : o->Components())
                if (k.get() == c) return !k->IsDestroyed() && !o->IsDestroyed();
    return false;
}

std::string ObjectPath(const GameObject* go) {
    if (!go) return "(none)";
    std::string path;
    // Climbs from the object to its root, so each name goes in front.
    for (const GameObject* g = go; g; g = g->Parent())
        path = "/" + g->Name() + path;
    return path;
}

} // namespace cv
