#pragma once
// A script's links to scene objects may be empty (an object a level leaves out, a child a variant lacks):
// these act on a link when it is there and do nothing otherwise.
#include "engine/core/GameObject.h"

namespace cv {

inline void Show(GameObject* go, bool on) {
    if (go) go->SetActive(on);
}

inline GameObject* ChildOf(GameObject* go, int i) {
    return go ? go->Child(i) : nullptr;
}

inline void ShowChild(GameObject* go, int i, bool on) {
    Show(ChildOf(go, i), on);
}

} // namespace cv
