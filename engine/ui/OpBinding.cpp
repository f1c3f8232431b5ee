/*
 * Calls a named registry operation on a component, logging failures instead of throwing them.
 */
#include "engine/ui/OpBinding.h"

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/ui/Liveness.h"

namespace cv {

void OpBinding::Invoke(const std::string& event, const std::vector<Value>& eventArgs) const {
    if (!IsLiveComponent(target)) {
        Log::Error(event + ": the target of " + op + " no longer exists");
        return;
    }
    // A copy, so that clearing dead references below leaves the stored arguments intact.
    std::vector<Value> call = passEventValue ? eventArgs : args;
    for (Value& v : call) {
        // A dead reference becomes an empty value; the call still goes ahead.
        if (v.IsObject() && !IsLiveObject(std::get<GameObject*>(v.v)))
            v = Value{};
        else if (v.IsComponent() && !IsLiveComponent(std::get<Component*>(v.v)))
            v = Value{};
    }
    std::string err;
    if (!Registry::Call(*target, op, call, nullptr, &err)) Log::Error(event + ": " + err);
}

} // namespace cv
