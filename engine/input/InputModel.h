#pragma once
// The input model: the one place every script reads input from, and every source writes to.
// Writes made between frames (window events, driver commands, tests) are queued and applied at the next frame
// start, before any script runs, so a script reads one stable value all frame. Writes made during that
// frame-start step (the UI widgets reacting to a press) take effect at once, in the same frame.
//
// Pointers: id 0 is the primary pointer (the mouse, or the first finger); further fingers use other ids.
// Positions are reference pixels (engine/input/Screen.h): 1280 x 720, origin bottom left.
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"

namespace cv {

class InputSource;

struct PointerEvent {
    enum class Kind { Down, Move, Up };
    Kind kind = Kind::Down;
    int id = 0;
    Vec2 position;
};

struct PointerState {
    int id = 0;
    Vec2 position;
    Vec2 pressPosition;
    bool held = false;
    bool pressedThisFrame = false;
    bool releasedThisFrame = false;
};

class InputModel {
  public:
    static constexpr int kPrimaryPointer = 0;
    // "Mouse X" / "Mouse Y" per reference pixel of pointer movement, as a desktop mouse's axes feel.
    static constexpr float kPointerAxisScale = 0.1f;

    InputModel();
    InputModel(const InputModel&) = delete;
    InputModel& operator=(const InputModel&) = delete;
    ~InputModel();

    // Feeding (every source uses these).
    void PointerDown(int id, float x, float y);
    void PointerMove(int id, float x, float y);
    void PointerUp(int id);
    // Holds a named axis at v until changed; "Mouse X"/"Mouse Y" add this to the pointer's own movement.
    void SetAxis(const std::string& name, float v);
    void SetButton(const std::string& name, bool held);
    // The accelerometer vector in units of gravity.
    void SetTilt(float x, float y, float z);
    // A pointer event that takes effect framesLater frame starts after the next one (0: at the next).
    void QueuePointer(const PointerEvent& e, int framesLater);

    // Keyboard-like axes ease toward their held value: `sensitivity` units per second toward it, `gravity`
    // back to 0, jumping to 0 first when the sign flips. Axes without it read the held value at once.
    void SetAxisSmoothing(const std::string& name, float sensitivity, float gravity);

    // Reading.
    float Axis(const std::string& name) const;
    float AxisRaw(const std::string& name) const;
    bool Button(const std::string& name) const;
    bool ButtonDown(const std::string& name) const;
    bool ButtonUp(const std::string& name) const;
    Vec3 Tilt() const { return tilt_; }
    const PointerState* Pointer(int id) const;
    Vec2 PrimaryPosition() const;
    bool PrimaryHeld() const;
    int HeldPointerCount() const;
    std::vector<const PointerState*> HeldPointers() const;

    void AddSource(std::shared_ptr<InputSource> source);
    void RemoveSource(const InputSource* source);

    // Consumers of pointer events (the UI event system): `onEvent` for each pointer event as it is applied,
    // `afterPointers` once per frame after all of them.
    void AddPointerListener(std::function<void(const PointerEvent&)> onEvent,
                            std::function<void()> afterPointers);

    // The frame-start step; the model registers it with the engine when it is created.
    void BeginFrame();

  private:
    struct AxisState {
        float held = 0;
        float smoothed = 0;
        bool smoothing = false;
        float sensitivity = 0, gravity = 0;
    };
    struct ButtonState {
        bool held = false;
        bool wasHeld = false;
    };
    struct Pending {
        int framesLater = 0;
        std::function<void()> apply;
    };
    void Enqueue(int framesLater, std::function<void()> apply);
    void ApplyPointer(const PointerEvent& e);
    void StepSmoothing(float dt);

    std::unordered_map<std::string, AxisState> axes_;
    std::unordered_map<std::string, ButtonState> buttons_;
    std::vector<PointerState> pointers_;
    Vec3 tilt_{0, 0, -1}; // lying flat, screen up
    Vec2 pointerDelta_;   // primary pointer movement applied this frame
    std::vector<Pending> queue_;
    bool applying_ = false;
    std::vector<std::shared_ptr<InputSource>> sources_;
    struct Listener {
        std::function<void(const PointerEvent&)> onEvent;
        std::function<void()> afterPointers;
    };
    std::vector<Listener> listeners_;
};

} // namespace cv
