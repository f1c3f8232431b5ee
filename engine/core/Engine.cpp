/*
 * Drives the game loop: Frame advances the clock, then runs starts, physics steps, updates,
 * scheduled calls, late updates, destroys and a requested scene load. Components enter the phase
 * lists through Awaken and Enable, reached from the scene-wide pass after a build, from attachment
 * and from activity changes. The lists hold raw pointers, so destruction has two parts: Destroy
 * marks and queues, and FinalizeDestroys later runs the callbacks, drops dead list entries and
 * only then frees the objects. While a scene is being built, callbacks are held back so that the
 * whole scene can wake together.
 */
#include "engine/core/Engine.h"

#include <algorithm>
#include <atomic>
#include <chrono>

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/store/PrefsStore.h"

namespace cv {
namespace {
// Set by the constructor; the clock functions and the Time facade fall back to fixed values while
// it is null.
Engine* gCurrent = nullptr;

struct BuilderEntry {
    std::string name;
    Engine::SceneBuilder build;
};
// A function-local static is constructed on first use, so registration from another static
// initialiser finds a ready map.
std::map<int, BuilderEntry>& Builders() {
    static std::map<int, BuilderEntry> b;
    return b;
}

// Priority -10 with serial 7 runs before priority 0 with serial 3; at equal priority, serial 3
// runs first.
bool Before(const Component* a, const Component* b) {
    return a->Priority() != b->Priority() ? a->Priority() < b->Priority() : a->Serial() < b->Serial();
}
} // namespace

double GameClockNow() { return gCurrent ? gCurrent->Clock().time : 0.0; }
double RealClockNow() { return gCurrent ? gCurrent->Clock().unscaledTime : 0.0; }

Engine* Engine::Current() { return gCurrent; }

// The counter is process-wide, so a service type keeps its slot across engines and one engine's
// table can have null gaps.
size_t Engine::NextServiceSlot() {
    static std::atomic<size_t> next{0};
    return next++;
}

Engine::Engine(EngineOptions opts) : opts_(std::move(opts)), rng_(static_cast<std::mt19937::result_type>(opts_.seed)) {
    // From here on Engine::Current gives this engine, although its store and scenes do not exist
    // yet.
    gCurrent = this;
    // A fresh launch: every script class's static state starts over.
    Registry::Instance().ResetAllStatics();
    prefs_ = std::make_unique<PrefsStore>([](const std::string& line) { Log::Error(line); });
    if (opts_.inMemoryStore || opts_.dataDir.empty())
        prefs_->OpenInMemory();
    else
        prefs_->Open(opts_.dataDir);
    persistent_ = std::make_unique<Scene>(this, -1, "DontDestroyOnLoad");
    app_.SetUtcBase(double(std::chrono::duration_cast<std::chrono::seconds>(
                               std::chrono::system_clock::now().time_since_epoch())
                               .count()));
}

// Scenes go first, while services and the store still exist, so OnDisable and OnDestroy can use
// them; gCurrent is cleared last for the same reason.
Engine::~Engine() {
    UnloadActive();
    if (persistent_) {
        std::vector<GameObject*> roots = persistent_->Roots();
        for (auto* r : roots) Destroy(r);
        FinalizeDestroys();
    }
    persistent_.reset();
    // Newest first, so a service outlives the ones made after it (which may hold on to it).
    while (!serviceOrder_.empty()) {
        // The slot is nulled before the object is released, so a destructor that looks up its own
        // type with FindService gets null, not a half-destroyed object.
        OwnedService last = std::move(serviceOrder_.back());
        serviceOrder_.pop_back();
        services_[last.slot] = nullptr;
        last.object.reset();
    }
    services_.clear();
    prefs_.reset();
    if (gCurrent == this) gCurrent = nullptr;
}

void Engine::RegisterSceneBuilder(int index, std::string name, SceneBuilder builder) {
    // Registering an index again replaces its earlier name and builder.
    Builders()[index] = {std::move(name), std::move(builder)};
}

bool Engine::HasSceneBuilder(int index) { return Builders().count(index) > 0; }

std::vector<Scene*> Engine::LoadedScenes() const {
    std::vector<Scene*> out;
    if (active_) out.push_back(active_.get());
    if (persistent_) out.push_back(persistent_.get());
    return out;
}

void Engine::UnloadActive() {
    if (!active_) return;
    std::vector<GameObject*> roots = active_->Roots();
    for (auto* r : roots) Destroy(r);
    // Callbacks for the whole scene first, then free it in one go.
    std::vector<GameObject*> mine, others;
    // Objects queued earlier may belong to the persistent scene; they go back to the queue for
    // FinalizeDestroys below, which also handles whatever the callbacks destroy.
    for (GameObject* g : pendingDestroy_) (g->GetScene() == active_.get() ? mine : others).push_back(g);
    pendingDestroy_.swap(others);
    for (GameObject* g : mine) FinalizeObject(g);
    // The phase lists must drop their pointers into this scene before active_.reset() frees the
    // components.
    CompactLists();
    FinalizeDestroys();
    active_.reset();
}

bool Engine::LoadScene(int index) {
    auto it = Builders().find(index);
    if (it == Builders().end()) {
        Log::Error("No scene with index " + std::to_string(index));
        return false;
    }
    BuildScene(index, it->second.build);
    return true;
}

Scene& Engine::BuildScene(int index, const SceneBuilder& builder) {
    // Drops an earlier request; one made during the unload or build below survives until a frame
    // ends.
    pendingLoad_ = -1;
    UnloadActive();
    std::string name;
    if (auto it = Builders().find(index); it != Builders().end()) name = it->second.name;
    active_ = std::make_unique<Scene>(this, index, name);
    // While this is set, attaching or toggling runs no callbacks, so the builder may add
    // components in any order.
    active_->building_ = true;
    builder(*active_);
    active_->building_ = false;
    RunLifecyclePass(*active_);
    FinalizeDestroys();
    return *active_;
}

void Engine::RunLifecyclePass(Scene& scene) {
    // Every set-up before any enable, every enable before any start; each in priority, then scene order.
    inLifecyclePass_ = true;
    // A snapshot, because callbacks may add components; those are woken by OnAttached, as the
    // building flag is already off.
    std::vector<Component*> all;
    for (auto& o : scene.Objects())
        for (auto& c : o->Components()) all.push_back(c.get());
    std::stable_sort(all.begin(), all.end(), Before);
    for (Component* c : all)
        if (!c->awoken_ && !c->destroyed_ && c->owner_->ActiveInHierarchy() && !c->owner_->IsDestroyed()) Awaken(c);
    // Activity is tested afresh, since an Awake may have switched something off; enabledCalled_
    // skips components already enabled by an activity change during the pass.
    for (Component* c : all)
        if (c->awoken_ && !c->enabledCalled_ && c->IsActiveAndEnabled()) Enable(c);
    inLifecyclePass_ = false;
}

void Engine::OnAttached(Component* c) {
    // Given even during a build, because Before needs it to order components of equal priority.
    c->serial_ = NextSerial();
    Scene* s = c->owner_->GetScene();
    if (s && s->Building()) return;
    if (!c->owner_->ActiveInHierarchy() || c->owner_->IsDestroyed()) return;
    Awaken(c);
    if (c->IsActiveAndEnabled()) Enable(c);
}

// The component joins only the phases its class overrides and stays listed until destroyed; Tick
// passes over it while inactive. The flag is set before Awake so that an activity change made
// inside Awake does not wake it twice.
void Engine::Awaken(Component* c) {
    c->awoken_ = true;
    if (c->hooks_ & kHookUpdate) updates_.push_back(c), updatesDirty_ = true;
    if (c->hooks_ & kHookLateUpdate) lates_.push_back(c), latesDirty_ = true;
    if (c->hooks_ & kHookFixedUpdate) fixeds_.push_back(c), fixedsDirty_ = true;
    c->Awake();
}

void Engine::Enable(Component* c) {
    c->enabledCalled_ = true;
    // Toggling off and on before the next start pass queues the component twice; ProcessStarts
    // skips the second entry by started_.
    if (!c->started_) starts_.push_back(c), startsDirty_ = true;
    c->OnEnable();
}

void Engine::Disable(Component* c) {
    // Cleared before the callback, so deactivating the object from inside OnDisable does not call
    // it again.
    c->enabledCalled_ = false;
    c->OnDisable();
}

void Engine::OnObjectActiveChanged(GameObject* go, bool nowActive) {
    Scene* s = go->GetScene();
    if (s && s->Building()) return;
    // Copy: a callback may add components.
    std::vector<Component*> comps;
    for (auto& c : go->Components()) comps.push_back(c.get());
    for (Component* c : comps) {
        if (c->destroyed_) continue;
        if (nowActive) {
            if (!c->awoken_) Awaken(c);
            if (!c->enabledCalled_ && c->IsActiveAndEnabled()) Enable(c);
        } else {
            if (c->enabledCalled_) Disable(c);
            // Timed routines end with their object's activity; delayed calls go on.
            sched_.StopAll(c);
        }
    }
}

void Engine::OnComponentEnabledChanged(Component* c) {
    Scene* s = c->owner_->GetScene();
    // A component not yet awake needs nothing here: the code that wakes it later checks its
    // enabled state.
    if ((s && s->Building()) || !c->awoken_) return;
    if (c->IsActiveAndEnabled() && !c->enabledCalled_) Enable(c);
    else if (!c->IsActiveAndEnabled() && c->enabledCalled_) Disable(c);
}

void Engine::DontDestroyOnLoad(GameObject* go) {
    if (!go || go->GetScene() == persistent_.get()) return;
    // Passing a child moves its whole tree, starting from the topmost parent.
    GameObject* root = go;
    while (root->Parent()) root = root->Parent();
    Scene* from = root->GetScene();
    if (!from) return;
    // Move the whole subtree, keeping creation order.
    std::vector<GameObject*> subtree;
    // Pointers are gathered first so that Take does not change the list while it is being walked.
    for (auto& o : from->Objects())
        if (o->transform().IsChildOf(&root->transform())) subtree.push_back(o.get());
    for (GameObject* g : subtree) {
        g->dontDestroyOnLoad_ = true;
        persistent_->Adopt(from->Take(g));
    }
}

// Descendants are marked at once, so GameObject::Find skips them, but only the top object is
// queued. A second call on the same object returns early. A child destroyed before its parent has
// its own queue entry and is also reached through the parent, which the finalizing code allows
// for.
void Engine::Destroy(GameObject* go) {
    if (!go || go->destroyed_) return;
    std::function<void(GameObject*)> mark = [&](GameObject* g) {
        g->destroyed_ = true;
        for (int i = 0; i < g->ChildCount(); ++i) mark(g->Child(i));
    };
    mark(go);
    pendingDestroy_.push_back(go);
}

void Engine::FinalizeObject(GameObject* go) {
    // Children finish before their parent, last child first.
    for (int i = go->ChildCount() - 1; i >= 0; --i) FinalizeObject(go->Child(i));
    for (auto& c : go->Components()) {
        // Makes a second visit do nothing, as happens when a child was queued before its parent.
        if (c->destroyed_) continue;
        // OnDisable comes before OnDestroy, and a component that never woke gets neither.
        if (c->enabledCalled_) Disable(c.get());
        if (c->awoken_) c->OnDestroy();
        sched_.ForgetOwner(c.get());
        c->destroyed_ = true;
        anyDestroyed_ = true;
    }
}

void Engine::FinalizeDestroys() {
    // Callbacks may destroy more objects; these land in the emptied queue and get another round in
    // the same call.
    while (!pendingDestroy_.empty()) {
        std::vector<GameObject*> batch;
        batch.swap(pendingDestroy_);
        for (GameObject* go : batch) FinalizeObject(go);
        // Must precede the freeing below, because the test for dead entries reads a flag inside
        // each component.
        CompactLists();
        std::vector<GameObject*> doomed;
        std::function<void(GameObject*)> collect = [&](GameObject* g) {
            doomed.push_back(g);
            for (int i = 0; i < g->ChildCount(); ++i) collect(g->Child(i));
        };
        for (GameObject* go : batch) collect(go);
        // Sorted for the binary search, and made unique because a child queued apart from its
        // parent is collected twice. Freeing order does not matter, since ~GameObject unlinks
        // itself from both parent and children.
        std::sort(doomed.begin(), doomed.end());
        doomed.erase(std::unique(doomed.begin(), doomed.end()), doomed.end());
        for (Scene* s : LoadedScenes()) {
            auto& objs = s->objects_;
            objs.erase(std::remove_if(objs.begin(), objs.end(),
                                      [&](const std::unique_ptr<GameObject>& o) {
                                          return std::binary_search(doomed.begin(), doomed.end(), o.get());
                                      }),
                       objs.end());
        }
    }
}

void Engine::CompactLists() {
    if (!anyDestroyed_) return;
    auto dead = [](Component* c) { return c->destroyed_; };
    // remove_if keeps the survivors in order, so a sorted list stays sorted and needs no dirty
    // flag.
    for (auto* l : {&updates_, &lates_, &fixeds_, &starts_}) l->erase(std::remove_if(l->begin(), l->end(), dead), l->end());
    anyDestroyed_ = false;
}

void Engine::SortIfDirty(std::vector<Component*>& list, bool& dirty) {
    if (!dirty) return;
    std::stable_sort(list.begin(), list.end(), Before);
    dirty = false;
}

// Each round swaps the queue out, so components enabled by a Start are queued anew and started in
// the next round. One that is inactive now is simply dropped: Enable queues it again as long as
// started_ is false.
void Engine::ProcessStarts() {
    while (!starts_.empty()) {
        SortIfDirty(starts_, startsDirty_);
        std::vector<Component*> batch;
        batch.swap(starts_);
        for (Component* c : batch) {
            if (c->destroyed_ || c->started_ || !c->IsActiveAndEnabled()) continue;
            c->started_ = true;
            c->Start();
        }
    }
}

void Engine::Tick(std::vector<Component*>& list, bool& dirty, void (Component::*fn)()) {
    SortIfDirty(list, dirty);
    // The size is reread because a hook may add components. One appended during this pass is
    // reached but skipped, as it has not started yet.
    for (size_t i = 0; i < list.size(); ++i) {
        Component* c = list[i];
        if (c->destroyed_ || !c->started_ || !c->IsActiveAndEnabled()) continue;
        (c->*fn)();
    }
}

void Engine::ForEachSystem(const std::function<void(SceneSystem&)>& fn) {
    // By index: a system may be added while the others step (a scene's first collider).
    for (Scene* s : {active_.get(), persistent_.get()}) {
        if (!s) continue;
        for (size_t i = 0; i < s->systems_.size(); ++i) fn(*s->systems_[i].second);
    }
}

void Engine::Frame(double realDelta) {
    if (realDelta < 0) realDelta = 0;
    // With a real clock, a 3 s stall counts as 0.25 s.
    if (opts_.realClock && realDelta > 0.25) realDelta = 0.25;
    clock_.unscaledDelta = realDelta;
    clock_.unscaledTime += realDelta;
    // Each frame moves a fifth of the way to the new scaled delta: from 0.020, a 0.030 s frame at
    // scale 1 gives 0.022. The first frame sets the value directly.
    clock_.smoothDelta = clock_.frameCount == 0 ? realDelta * clock_.timeScale
                                                : clock_.smoothDelta + (realDelta * clock_.timeScale - clock_.smoothDelta) * 0.2;
    ++clock_.frameCount;

    // By index: a hook may add another (a service created by a click).
    for (size_t i = 0; i < frameStartHooks_.size(); ++i) {
        auto hook = frameStartHooks_[i];
        hook();
    }
    // While paused, the hooks above and unscaled time go on, but game time, scripts, destroys and
    // requested loads wait.
    if (appPaused_) return;
    clock_.time += realDelta * clock_.timeScale;

    ProcessStarts();

    clock_.fixedAccumulator += realDelta * clock_.timeScale;
    int steps = 0;
    // The 1e-9 lets a sum that rounding left just under one step still count. With a step of 0.02,
    // 0.05 s of game time runs two steps and carries 0.01 over.
    while (clock_.fixedAccumulator + 1e-9 >= clock_.fixedDelta && steps < clock_.maxStepsPerFrame) {
        // Makes Time::DeltaTime return the fixed step to the code called here.
        clock_.inFixedStep = true;
        Tick(fixeds_, fixedsDirty_, &Component::FixedUpdate);
        ForEachSystem([&](SceneSystem& sys) { sys.FixedStep(float(clock_.fixedDelta)); });
        clock_.inFixedStep = false;
        clock_.fixedAccumulator -= clock_.fixedDelta;
        ++steps;
    }
    // At the step limit the backlog is cut to one step; otherwise slow frames would pile up time
    // that later frames have to catch up.
    if (steps == clock_.maxStepsPerFrame && clock_.fixedAccumulator > clock_.fixedDelta)
        clock_.fixedAccumulator = clock_.fixedDelta;

    // Components created during the physics steps get their Start before their first Update.
    ProcessStarts();
    Tick(updates_, updatesDirty_, &Component::Update);
    ForEachSystem([&](SceneSystem& sys) { sys.FrameUpdate(Time::DeltaTime()); });
    sched_.Run(clock_.time, clock_.unscaledTime, clock_.frameCount);
    Tick(lates_, latesDirty_, &Component::LateUpdate);
    FinalizeDestroys();
    // Done last, when no phase list is being walked, because the load frees the old scene's
    // components.
    if (pendingLoad_ >= 0) {
        int idx = pendingLoad_;
        pendingLoad_ = -1;
        LoadScene(idx);
    }
}

void Engine::SetApplicationPaused(bool paused) {
    if (paused == appPaused_) return;
    appPaused_ = paused;
    // Collected before any callback runs, so callbacks may change the scenes' object lists.
    std::vector<Component*> all;
    for (Scene* s : LoadedScenes())
        for (auto& o : s->Objects())
            for (auto& c : o->Components())
                if (c->awoken_ && !c->destroyed_ && c->IsActiveAndEnabled()) all.push_back(c.get());
    std::stable_sort(all.begin(), all.end(), Before);
    for (Component* c : all)
        if (!c->destroyed_) c->OnApplicationPause(paused);
}

// Time facade.
float Time::DeltaTime() {
    if (!gCurrent) return 0;
    auto& c = gCurrent->Clock();
    // Outside a physics step, a 0.05 s frame at time scale 0.5 gives 0.025.
    return float(c.inFixedStep ? c.fixedDelta : c.unscaledDelta * c.timeScale);
}
float Time::UnscaledDeltaTime() { return gCurrent ? float(gCurrent->Clock().unscaledDelta) : 0.0f; }
float Time::SmoothDeltaTime() { return gCurrent ? float(gCurrent->Clock().smoothDelta) : 0.0f; }
float Time::FixedDeltaTime() { return gCurrent ? float(gCurrent->Clock().fixedDelta) : 0.02f; }
double Time::TimeSinceStart() { return gCurrent ? gCurrent->Clock().time : 0.0; }
double Time::UnscaledTimeSinceStart() { return gCurrent ? gCurrent->Clock().unscaledTime : 0.0; }
float Time::TimeScale() { return gCurrent ? float(gCurrent->Clock().timeScale) : 1.0f; }
void Time::SetTimeScale(float s) {
    // A negative scale becomes 0, which stops game time while unscaled time runs on.
    if (gCurrent) gCurrent->Clock().timeScale = s < 0 ? 0 : s;
}
uint64_t Time::FrameCount() { return gCurrent ? gCurrent->Clock().frameCount : 0; }

} // namespace cv
