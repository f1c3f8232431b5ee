/*
 * Collects input writes as closures in a queue and applies them in one batch per frame. BeginFrame
 * drives it: it polls the sources, clears last frame's edges and movement, runs the due closures,
 * eases the axes and then calls the listeners' afterPointers. The order matters, because edges
 * such as ButtonDown compare the state before the batch with the state after it. While applying_
 * is set, axis, button and tilt writes skip the queue, whereas pointer events are queued even
 * then. The const readers only look up the resulting state.
 */
#include "engine/input/InputModel.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/input/InputSource.h"

namespace cv {

InputModel::InputModel() {
    // The hook is added only when an engine is current; a model made without one advances only
    // when BeginFrame is called directly.
    if (Engine* e = Engine::Current()) e->AddFrameStartHook([this] { BeginFrame(); });
}

InputModel::~InputModel() = default;

// A write made during the batch runs at once, ahead of entries of the same batch that have not
// been applied yet.
void InputModel::Enqueue(int framesLater, std::function<void()> apply) {
    if (applying_ && framesLater == 0) {
        apply();
        return;
    }
    queue_.push_back({std::max(0, framesLater), std::move(apply)});
}

void InputModel::PointerDown(int id, float x, float y) {
    QueuePointer({PointerEvent::Kind::Down, id, {x, y}}, 0);
}

void InputModel::PointerMove(int id, float x, float y) {
    QueuePointer({PointerEvent::Kind::Move, id, {x, y}}, 0);
}

void InputModel::PointerUp(int id) {
    // The release happens where the pointer is when it is applied.
    QueuePointer({PointerEvent::Kind::Up, id, {}}, 0);
}

void InputModel::QueuePointer(const PointerEvent& e, int framesLater) {
    // Pointer events always go through the queue, so a listener never sees one nested inside another.
    queue_.push_back({std::max(0, framesLater), [this, e] { ApplyPointer(e); }});
}

void InputModel::SetAxis(const std::string& name, float v) {
    // A NaN or infinity would stay in the held value and spoil later reads and easing, so the old
    // value is kept.
    if (!std::isfinite(v)) return;
    Enqueue(0, [this, name, v] { axes_[name].held = v; });
}

void InputModel::SetButton(const std::string& name, bool held) {
    Enqueue(0, [this, name, held] { buttons_[name].held = held; });
}

void InputModel::SetTilt(float x, float y, float z) {
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) return;
    Enqueue(0, [this, x, y, z] { tilt_ = {x, y, z}; });
}

// Takes effect at once and not through the queue. A sensitivity of 0 or less turns easing off.
void InputModel::SetAxisSmoothing(const std::string& name, float sensitivity, float gravity) {
    AxisState& a = axes_[name];
    a.smoothing = sensitivity > 0;
    a.sensitivity = sensitivity;
    a.gravity = gravity;
}

void InputModel::ApplyPointer(const PointerEvent& in) {
    auto it = std::find_if(pointers_.begin(), pointers_.end(),
                           [&](const PointerState& p) { return p.id == in.id; });
    PointerEvent e = in;
    switch (in.kind) {
    case PointerEvent::Kind::Down: {
        if (it == pointers_.end()) {
            pointers_.push_back({});
            it = pointers_.end() - 1;
            it->id = in.id;
        } else if (it->held) {
            return; // already down: a second press of the same finger is ignored
        }
        // A press jumps to its spot; that jump is not movement.
        it->position = it->pressPosition = in.position;
        it->held = true;
        it->pressedThisFrame = true;
        break;
    }
    case PointerEvent::Kind::Move:
        if (it == pointers_.end()) {
            // The primary pointer may move without being pressed, as a hovering mouse does, so its
            // first move creates the entry. Position is set beforehand, which makes that first
            // movement 0.
            if (in.id != kPrimaryPointer) return; // a finger that is not down has no position
            pointers_.push_back({});
            it = pointers_.end() - 1;
            it->id = in.id;
            it->position = in.position;
        }
        // Adds up over the batch: moves from x 100 to 104 and then to 110 leave a delta of 10,
        // which "Mouse X" reads as 1.
        if (in.id == kPrimaryPointer) pointerDelta_ = pointerDelta_ + (in.position - it->position);
        it->position = in.position;
        break;
    case PointerEvent::Kind::Up:
        if (it == pointers_.end() || !it->held) return;
        it->held = false;
        it->releasedThisFrame = true;
        // The queued release carries no position, so listeners get the pointer's last one.
        e.position = it->position;
        break;
    }
    // Listeners may queue more input; the vector of pointers is not touched by them directly.
    for (size_t i = 0; i < listeners_.size(); ++i)
        listeners_[i].onEvent(e);
}

void InputModel::StepSmoothing(float dt) {
    for (auto& [name, a] : axes_) {
        if (!a.smoothing) {
            // Following the held value lets easing start from it if smoothing is turned on later.
            a.smoothed = a.held;
            continue;
        }
        float target = a.held;
        // With sensitivity 3, dt 0.1 and smoothed at 0.6, a new target of -1 first drops to 0 and
        // then steps to -0.3 in the same frame.
        if (target != 0 && a.smoothed != 0 && (target > 0) != (a.smoothed > 0)) a.smoothed = 0;
        float rate = target != 0 ? a.sensitivity : a.gravity;
        float step = rate * dt;
        // Landing on the target when it is within one step prevents overshoot. A rate of 0 or
        // less, such as gravity 0, jumps there at once.
        if (rate <= 0 || std::fabs(target - a.smoothed) <= step)
            a.smoothed = target;
        else
            a.smoothed += target > a.smoothed ? step : -step;
    }
}

void InputModel::BeginFrame() {
    Engine* eng = Engine::Current();
    // Iterates over a copy, so a source may add or remove sources while being polled. What they
    // push is queued, as applying_ is still false, and joins this frame's batch unless the engine
    // is paused.
    for (auto& s : std::vector<std::shared_ptr<InputSource>>(sources_))
        s->Poll(*this);
    // In the background nothing is applied; the queue waits for the resume.
    if (eng && eng->ApplicationPaused()) return;

    for (auto& [name, b] : buttons_)
        b.wasHeld = b.held;
    // A released finger stays for one frame so that releasedThisFrame can be read, then goes. The
    // primary pointer stays, which keeps its last position readable.
    pointers_.erase(std::remove_if(pointers_.begin(), pointers_.end(),
                                   [](const PointerState& p) { return !p.held && p.id != kPrimaryPointer; }),
                    pointers_.end());
    for (auto& p : pointers_)
        p.pressedThisFrame = p.releasedThisFrame = false;
    pointerDelta_ = {};

    applying_ = true;
    std::vector<Pending> due;
    // Swapping leaves queue_ empty for entries added while the batch runs; they wait for the next
    // frame and cannot disturb this loop.
    due.swap(queue_);
    for (auto& p : due) {
        if (p.framesLater == 0) {
            p.apply();
        } else {
            // An entry queued with 2 drops to 1, then to 0, and runs at the third frame start.
            // Paused frames return earlier and do not count.
            --p.framesLater;
            queue_.push_back(std::move(p));
        }
    }
    // Comes after the batch so that easing heads for this frame's values. A smoothed axis set in
    // afterPointers starts to move next frame.
    StepSmoothing(Time::UnscaledDeltaTime());
    for (size_t i = 0; i < listeners_.size(); ++i)
        if (listeners_[i].afterPointers) listeners_[i].afterPointers();
    applying_ = false;
}

float InputModel::Axis(const std::string& name) const {
    // Pointer movement is per frame, so the mouse axes bypass smoothing.
    if (name == "Mouse X" || name == "Mouse Y") return AxisRaw(name);
    auto it = axes_.find(name);
    if (it == axes_.end()) return 0;
    return it->second.smoothing ? it->second.smoothed : it->second.held;
}

float InputModel::AxisRaw(const std::string& name) const {
    auto it = axes_.find(name);
    float held = it == axes_.end() ? 0.0f : it->second.held;
    if (name == "Mouse X") return held + pointerDelta_.x * kPointerAxisScale;
    if (name == "Mouse Y") return held + pointerDelta_.y * kPointerAxisScale;
    return held;
}

bool InputModel::Button(const std::string& name) const {
    auto it = buttons_.find(name);
    return it != buttons_.end() && it->second.held;
}

bool InputModel::ButtonDown(const std::string& name) const {
    auto it = buttons_.find(name);
    return it != buttons_.end() && it->second.held && !it->second.wasHeld;
}

bool InputModel::ButtonUp(const std::string& name) const {
    auto it = buttons_.find(name);
    return it != buttons_.end() && !it->second.held && it->second.wasHeld;
}

// The result points into pointers_, so it must not be kept past the frame: adding or erasing
// entries can invalidate it.
const PointerState* InputModel::Pointer(int id) const {
    for (auto& p : pointers_)
        if (p.id == id) return &p;
    return nullptr;
}

Vec2 InputModel::PrimaryPosition() const {
    const PointerState* p = Pointer(kPrimaryPointer);
    return p ? p->position : Vec2{};
}

bool InputModel::PrimaryHeld() const {
    const PointerState* p = Pointer(kPrimaryPointer);
    return p && p->held;
}

int InputModel::HeldPointerCount() const {
    return int(
        std::count_if(pointers_.begin(), pointers_.end(), [](const PointerState& p) { return p.held; }));
}

std::vector<const PointerState*> InputModel::HeldPointers() const {
    std::vector<const PointerState*> out;
    for (auto& p : pointers_)
        if (p.held) out.push_back(&p);
    return out;
}

void InputModel::AddSource(std::shared_ptr<InputSource> source) {
    if (source) sources_.push_back(std::move(source));
}

// Matches by address and removes each entry for that source, even if it was added more than once.
void InputModel::RemoveSource(const InputSource* source) {
    sources_.erase(
        std::remove_if(sources_.begin(), sources_.end(), [&](auto& s) { return s.get() == source; }),
        sources_.end());
}

void InputModel::AddPointerListener(std::function<void(const PointerEvent&)> onEvent,
                                    std::function<void()> afterPointers) {
    // onEvent is called without a check and must hold a function; afterPointers may be empty.
    listeners_.push_back({std::move(onEvent), std::move(afterPointers)});
}

} // namespace cv
