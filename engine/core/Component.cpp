/*
 * Ties a component to its owner and the current engine: enabled changes are reported to the
 * engine, and delayed calls go through its scheduler. Without an engine, delayed calls are
 * dropped.
 */
#include "engine/core/Component.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"

namespace cv {

Component::~Component() = default;

Transform& Component::transform() const { return owner_->transform(); }

bool Component::IsActiveAndEnabled() const {
    return enabled_ && !destroyed_ && owner_ && owner_->ActiveInHierarchy() && !owner_->IsDestroyed();
}

void Component::SetEnabled(bool e) {
    if (enabled_ == e) return;
    enabled_ = e;
    if (Engine* eng = Engine::Current(); eng && owner_) eng->OnComponentEnabledChanged(this);
}

void Component::Invoke(const std::string& op, float delaySeconds) {
    Engine* eng = Engine::Current();
    if (!eng) return;
    // The operation is looked up by name when the delay ends, so a failed call shows up as an
    // error in the log then, not at the caller.
    eng->Sched().Delay(
        this, delaySeconds,
        [this, op] {
            std::string err;
            if (!Registry::Call(*this, op, {}, nullptr, &err)) Log::Error("Delayed call failed: " + err);
        },
        op);
}

void Component::CancelInvoke(const std::string& op) {
    if (Engine* eng = Engine::Current()) eng->Sched().CancelDelays(this, op);
}

} // namespace cv
