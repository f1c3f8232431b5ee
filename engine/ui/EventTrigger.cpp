/*
 * Runs the stored entries that match a pointer event, in the order they were added. The handler
 * methods funnel into Fire, which invokes an entry's bound operation, its code callback or both.
 * AddOnce combines Contains and AddCallback, so setup code that runs repeatedly leaves a single
 * entry.
 */
#include "engine/ui/EventTrigger.h"

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/ui/Liveness.h"

namespace cv {
namespace {
const char* Name(EventTriggerType t) {
    switch (t) {
    case EventTriggerType::PointerDown:
        return "PointerDown";
    case EventTriggerType::PointerUp:
        return "PointerUp";
    case EventTriggerType::PointerClick:
        return "PointerClick";
    case EventTriggerType::Drag:
        return "Drag";
    }
    return "event";
}
} // namespace

// The stored arguments are what the operation receives, because Fire hands the binding no event
// data.
void EventTrigger::AddBinding(EventTriggerType type, Component* target, std::string op,
                              std::vector<Value> args) {
    Entry e;
    e.eventID = type;
    e.binding = OpBinding{target, std::move(op), std::move(args), false};
    triggers.push_back(std::move(e));
}

void EventTrigger::AddCallback(EventTriggerType type, const Component* owner, std::string key,
                               std::function<void(const PointerEventData&)> fn) {
    Entry e;
    e.eventID = type;
    e.callback = std::move(fn);
    e.owner = owner;
    e.key = std::move(key);
    triggers.push_back(std::move(e));
}

// Bound operations never match, having no callback. The same key under another owner or event type
// is a different entry.
bool EventTrigger::Contains(EventTriggerType type, const Component* owner, const std::string& key) const {
    for (auto& e : triggers)
        if (e.eventID == type && e.callback && e.owner == owner && e.key == key) return true;
    return false;
}

bool EventTrigger::AddOnce(EventTriggerType type, const Component* owner, std::string key,
                           std::function<void(const PointerEventData&)> fn) {
    if (Contains(type, owner, key)) return false;
    AddCallback(type, owner, std::move(key), std::move(fn));
    return true;
}

void EventTrigger::Fire(EventTriggerType type, const PointerEventData& e) {
    // A copy: a callback may add entries (a listener registering itself) or destroy the object.
    std::vector<Entry> entries = triggers;
    // Built before the first callback, because the name cannot be read once a callback has
    // destroyed the object.
    std::string event =
        std::string(Name(type)) + " of " + (gameObject() ? gameObject()->Name() : std::string("?"));
    // Entries added during the loop wait for the next event, and ones removed during it still run
    // this time.
    for (auto& entry : entries) {
        if (entry.eventID != type) continue;
        if (entry.binding) entry.binding->Invoke(event);
        // A code callback whose owner is gone is skipped: its captures would dangle.
        if (entry.callback && (!entry.owner || IsLiveComponent(entry.owner))) entry.callback(e);
    }
}

CV_REGISTER_CLASS(EventTrigger) {}

} // namespace cv
