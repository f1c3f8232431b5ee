#pragma once
// One running game: scenes, the frame loop, the clock, scheduling and application services.
// Frame order: frame-start hooks (input, SDK deliveries) -> pending starts -> physics steps (fixed 0.02 s of
// game time, FixedUpdate then the scene systems, trigger and contact callbacks inside) -> pending starts ->
// Update -> scene systems' frame update -> delayed calls and routines -> LateUpdate -> destroys -> scene load.
// The app renders after Frame returns.
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Scene.h"
#include "engine/core/Scheduler.h"
#include "engine/core/Time.h"

namespace cv {

class PrefsStore;

struct EngineOptions {
    std::string dataDir;     // where saves and logs live; empty with inMemoryStore for tests
    bool inMemoryStore = false;
    bool realClock = false;  // a real clock clamps huge frame times; a virtual one never does
    uint64_t seed = 0;
};

class Engine {
public:
    explicit Engine(EngineOptions opts = {});
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;
    ~Engine();

    static Engine* Current();

    // Scene builders, registered by the game once per index.
    using SceneBuilder = std::function<void(Scene&)>;
    static void RegisterSceneBuilder(int index, std::string name, SceneBuilder builder);
    static bool HasSceneBuilder(int index);

    // Loads now: the old scene goes, the new one is built, then set-up and enable run (start waits for a frame).
    bool LoadScene(int index);
    // Loads at the end of the current frame.
    void RequestLoad(int index) { pendingLoad_ = index; }
    Scene* ActiveScene() const { return active_.get(); }
    int ActiveSceneIndex() const { return active_ ? active_->Index() : -1; }
    Scene& PersistentScene() { return *persistent_; }
    // The active scene first, then the objects kept across loads.
    std::vector<Scene*> LoadedScenes() const;
    // Builds a scene of its own, for tests of one scene: the builder runs, then the lifecycle as on a load.
    Scene& BuildScene(int index, const SceneBuilder& builder);

    void DontDestroyOnLoad(GameObject* go);
    void Destroy(GameObject* go);

    void Frame(double realDelta);
    void SetApplicationPaused(bool paused);
    bool ApplicationPaused() const { return appPaused_; }

    TimeState& Clock() { return clock_; }
    Scheduler& Sched() { return sched_; }
    Application& App() { return app_; }
    PrefsStore& Prefs() { return *prefs_; }
    std::mt19937& Rng() { return rng_; }
    const EngineOptions& Options() const { return opts_; }

    // Runs at the start of every frame, before any script (input sources, SDK event delivery).
    void AddFrameStartHook(std::function<void()> hook) { frameStartHooks_.push_back(std::move(hook)); }

    // Engine-wide services created on first use (input, ad network, ...), destroyed with the engine in the
    // reverse order of their creation. Each service type has a fixed slot, so a lookup is one index.
    template <class T>
    T& Service() {
        const size_t slot = ServiceSlot<T>();
        if (slot < services_.size() && services_[slot]) return *static_cast<T*>(services_[slot]);
        // The constructor may ask for other services, so the slot table grows only after it.
        auto holder = std::make_shared<T>();
        T& ref = *holder;
        if (services_.size() <= slot) services_.resize(slot + 1, nullptr);
        services_[slot] = holder.get();
        serviceOrder_.push_back({slot, std::move(holder)});
        return ref;
    }
    template <class T>
    T* FindService() const {
        const size_t slot = ServiceSlot<T>();
        return slot < services_.size() ? static_cast<T*>(services_[slot]) : nullptr;
    }

    // Components each phase would call, for tools and tests.
    size_t TickedCount() const { return updates_.size(); }

    // Internal: called by GameObject and Component.
    uint64_t NextSerial() { return ++serial_; }
    void OnAttached(Component* c);
    void OnObjectActiveChanged(GameObject* go, bool nowActive);
    void OnComponentEnabledChanged(Component* c);

private:
    void Awaken(Component* c);
    void Enable(Component* c);
    void Disable(Component* c);
    void RunLifecyclePass(Scene& scene);
    void ProcessStarts();
    void Tick(std::vector<Component*>& list, bool& dirty, void (Component::*fn)());
    void FinalizeDestroys();
    void FinalizeObject(GameObject* go);
    void UnloadActive();
    void SortIfDirty(std::vector<Component*>& list, bool& dirty);
    void CompactLists();
    void ForEachSystem(const std::function<void(SceneSystem&)>& fn);

    EngineOptions opts_;
    TimeState clock_;
    Scheduler sched_;
    Application app_;
    std::unique_ptr<PrefsStore> prefs_;
    std::mt19937 rng_;
    std::unique_ptr<Scene> persistent_;
    std::unique_ptr<Scene> active_;
    int pendingLoad_ = -1;
    bool appPaused_ = false;
    bool inLifecyclePass_ = false;
    uint64_t serial_ = 0;

    std::vector<Component*> updates_, lates_, fixeds_, starts_;
    bool updatesDirty_ = false, latesDirty_ = false, fixedsDirty_ = false, startsDirty_ = false;
    bool anyDestroyed_ = false;
    std::vector<GameObject*> pendingDestroy_;
    std::vector<std::function<void()>> frameStartHooks_;
    struct OwnedService {
        size_t slot;
        std::shared_ptr<void> object;
    };
    static size_t NextServiceSlot();
    template <class T>
    static size_t ServiceSlot() {
        static const size_t slot = NextServiceSlot();
        return slot;
    }
    std::vector<void*> services_;           // by slot; null until created
    std::vector<OwnedService> serviceOrder_; // creation order, owning
};

} // namespace cv
