#pragma once
// Small helpers every script uses: scene loads by index, destroying, keeping across loads.
#include "engine/core/Engine.h"

namespace cv {

class SceneManager {
public:
    // Takes effect at the end of the current frame.
    static void LoadScene(int index) {
        if (Engine* e = Engine::Current()) e->RequestLoad(index);
    }
    static int ActiveSceneIndex() {
        Engine* e = Engine::Current();
        return e ? e->ActiveSceneIndex() : -1;
    }
};

inline void Destroy(GameObject* go) {
    if (Engine* e = Engine::Current()) e->Destroy(go);
}
inline void DontDestroyOnLoad(GameObject* go) {
    if (Engine* e = Engine::Current()) e->DontDestroyOnLoad(go);
}
// Starts a timed routine owned by a component; it ends when the component's object is deactivated.
inline RoutineId StartRoutine(Component* owner, Routine r) {
    Engine* e = Engine::Current();
    return e ? e->Sched().Start(owner, std::move(r)) : 0;
}
inline void StopRoutine(RoutineId id) {
    if (Engine* e = Engine::Current()) e->Sched().Stop(id);
}
inline void StopAllRoutines(Component* owner) {
    if (Engine* e = Engine::Current()) e->Sched().StopAll(owner);
}

} // namespace cv
