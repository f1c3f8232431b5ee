#pragma once
// Base of every engine component and game script. Lifecycle contract (enforced by Engine and Scene):
//  - Awake (set-up) once, when the object is first active in the hierarchy after its scene was built;
//  - OnEnable each time the component becomes active-and-enabled, OnDisable when it stops being so;
//    on a scene load every object gets Awake and OnEnable before any Start;
//  - Start once, before the first Update, and only while active-and-enabled;
//  - Update / LateUpdate each frame, FixedUpdate each physics step, only while active-and-enabled and started;
//  - within a phase: class execution priority (lower first), then creation order;
//  - OnDestroy at the end of the frame in which the object was destroyed (or when its scene unloads).
#include <cstdint>
#include <string>
#include <vector>

namespace cv {

class GameObject;
class Transform;
class Collider;
class Engine;
struct ClassInfo;

enum HookBits : uint32_t {
    kHookUpdate = 1u << 0,
    kHookLateUpdate = 1u << 1,
    kHookFixedUpdate = 1u << 2,
    kHookPointerDrag = 1u << 3,
    kHookTriggerStay = 1u << 4,
};

class Component {
public:
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    virtual ~Component();

    GameObject* gameObject() const { return owner_; }
    Transform& transform() const;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool e);
    bool IsActiveAndEnabled() const;
    bool Started() const { return started_; }
    bool Awoken() const { return awoken_; }
    bool IsDestroyed() const { return destroyed_; }

    // Registered class of this component (null for an unregistered one).
    const ClassInfo* Class() const { return class_; }
    int Priority() const { return priority_; }
    // Which of the hooks above the class overrides (the engine calls only those).
    uint32_t Hooks() const { return hooks_; }
    uint64_t Serial() const { return serial_; }

    // Lifecycle hooks.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void FixedUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter(Collider& other) {}
    virtual void OnTriggerStay(Collider& other) {}
    virtual void OnTriggerExit(Collider& other) {}
    virtual void OnCollisionEnter(Collider& other) {}
    virtual void OnCollisionExit(Collider& other) {}
    // Each frame while a pointer press that began on this object's collider is held.
    virtual void OnPointerDrag() {}
    virtual void OnApplicationPause(bool paused) {}

    // Delayed call of a registered operation (no arguments) by name, in game time.
    void Invoke(const std::string& op, float delaySeconds);
    void CancelInvoke(const std::string& op = {});

private:
    friend class GameObject;
    friend class Engine;
    friend class Scene;
    GameObject* owner_ = nullptr;
    const ClassInfo* class_ = nullptr;
    int priority_ = 0;
    uint64_t serial_ = 0;
    uint32_t hooks_ = 0;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledCalled_ = false; // OnEnable has run without a matching OnDisable
    bool destroyed_ = false;
};

// Game scripts derive from Behaviour; it is a Component with nothing added, named for readers.
class Behaviour : public Component {};

} // namespace cv
