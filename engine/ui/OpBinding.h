#pragma once
// A UI event bound to a registered operation of a component, the way a scene binds a button: the target, the
// operation's name and its fixed arguments (none, or one int, float, bool, string or scene object), or, with
// passEventValue, the event's own value (a slider's new value).
#include <string>
#include <vector>

#include "engine/core/Value.h"

namespace cv {

class Component;

struct OpBinding {
    Component* target = nullptr;
    std::string op;
    std::vector<Value> args;
    bool passEventValue = false;

    // Calls it through the registry; a target that is gone or a call that fails is logged, never thrown.
    // An argument that names a destroyed object is passed as null.
    void Invoke(const std::string& event, const std::vector<Value>& eventArgs = {}) const;
};

} // namespace cv
