#pragma once
// Pointer events of a UI object handed to callbacks: a list of entries, each an event type and a callback.
// Callbacks are registered operations (what a scene binds: the on-screen pedals pass 1 on press and 0 on
// release) or functions added by code; a code callback carries an owner and a key, so that a script can tell
// whether its entry is already there and add it once. A code callback is skipped once its owner is destroyed.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/ui/OpBinding.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/UiBehaviour.h"

namespace cv {

enum class EventTriggerType { PointerDown, PointerUp, PointerClick, Drag };

class EventTrigger : public UiBehaviour, public PointerHandler {
  public:
    struct Entry {
        EventTriggerType eventID = EventTriggerType::PointerDown;
        std::optional<OpBinding> binding;
        std::function<void(const PointerEventData&)> callback;
        const Component* owner = nullptr;
        std::string key;
    };
    std::vector<Entry> triggers;

    void AddBinding(EventTriggerType type, Component* target, std::string op, std::vector<Value> args = {});
    void AddCallback(EventTriggerType type, const Component* owner, std::string key,
                     std::function<void(const PointerEventData&)> fn);
    bool Contains(EventTriggerType type, const Component* owner, const std::string& key) const;
    // Adds the callback unless an entry of this type, owner and key is already there; returns whether it
    // added.
    bool AddOnce(EventTriggerType type, const Component* owner, std::string key,
                 std::function<void(const PointerEventData&)> fn);

    void OnPointerDown(const PointerEventData& e) override { Fire(EventTriggerType::PointerDown, e); }
    void OnPointerUp(const PointerEventData& e) override { Fire(EventTriggerType::PointerUp, e); }
    void OnPointerClick(const PointerEventData& e) override { Fire(EventTriggerType::PointerClick, e); }
    void OnDrag(const PointerEventData& e) override { Fire(EventTriggerType::Drag, e); }

  private:
    void Fire(EventTriggerType type, const PointerEventData& e);
};

} // namespace cv
