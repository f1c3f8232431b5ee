/*
 * Keeps reads of bool parameters free of side effects and lets the driver get and set by name
 * those that are already declared.
 */
#include "engine/ui/Animator.h"

#include "engine/core/Registry.h"

namespace cv {

// Uses find because operator[] would insert the name, and HasParameter() would then report it as
// declared.
bool Animator::GetBool(const std::string& name) const {
    auto it = bools_.find(name);
    return it != bools_.end() && it->second;
}

// The driver reaches parameters as members: Animator.IconsChanged.
CV_REGISTER_CLASS(Animator) {
    r.Dynamic(
        [](Component* c, const std::string& name, Value& out) {
            auto* a = static_cast<Animator*>(c);
            if (!a->HasParameter(name)) return false;
            out = a->GetBool(name);
            return true;
        },
        [](Component* c, const std::string& name, const Value& v, std::string& err) {
            auto* a = static_cast<Animator*>(c);
            // Unlike SetBool(), an unknown name is an error here, so a misspelt one adds nothing.
            if (!a->HasParameter(name)) return err = "the animator has no parameter " + name, false;
            bool b = false;
            if (!ValueConv<bool>::From(v, b, err)) return false;
            a->SetBool(name, b);
            return true;
        });
}

} // namespace cv
