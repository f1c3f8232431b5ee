/*
 * Turns the window's mouse and finger events into pointer presses, moves and lifts, queued on the
 * shared WindowInput for the input model. A finger is bound to a pointer id when it lands and
 * keeps it until it lifts, so moves and lifts look the id up and drop fingers that are not known.
 * The mouse and the fingers compete for the primary id, and mouseHeld_ and fingers_ together tell
 * who has it.
 */
#include "app/window/PointerInput.h"

#include "engine/input/InputModel.h"
#include "engine/input/Screen.h"

namespace cv::window {

// With two drawable pixels per window unit, window point (100, 50) is pixel (200, 100) before
// Screen maps it.
Vec2 PointerInput::WindowToCanvas(float wx, float wy) const {
    return Screen::WindowPixelToCanvas(wx * ratioX_, wy * ratioY_);
}

void PointerInput::MouseDown(float wx, float wy) {
    if (mouseHeld_) return;
    Vec2 p = WindowToCanvas(wx, wy);
    mouseHeld_ = true;
    input_.Push([p](InputModel& m) { m.PointerDown(InputModel::kPrimaryPointer, p.x, p.y); });
}

void PointerInput::MouseMove(float wx, float wy) {
    Vec2 p = WindowToCanvas(wx, wy);
    // A finger holding the primary pointer owns it; the idle mouse must not drag it about.
    for (auto& [finger, id] : fingers_)
        if (id == InputModel::kPrimaryPointer) return;
    input_.Push([p](InputModel& m) { m.PointerMove(InputModel::kPrimaryPointer, p.x, p.y); });
}

void PointerInput::MouseUp() {
    // A release may come without its press, after ReleaseAll or when the press was spent on
    // something else.
    if (!mouseHeld_) return;
    mouseHeld_ = false;
    input_.Push([](InputModel& m) { m.PointerUp(InputModel::kPrimaryPointer); });
}

// Gives the lowest id not in use: with fingers on 0 and 2, the next one gets 1.
int PointerInput::FreeFingerId() const {
    bool primaryTaken = mouseHeld_;
    for (auto& [f, id] : fingers_)
        primaryTaken |= id == InputModel::kPrimaryPointer;
    if (!primaryTaken) return InputModel::kPrimaryPointer;
    for (int id = 1;; ++id) {
        bool used = false;
        for (auto& [f, other] : fingers_)
            used |= other == id;
        if (!used) return id;
    }
}

void PointerInput::FingerDown(SDL_FingerID finger, float nx, float ny, int windowW, int windowH) {
    if (fingers_.count(finger)) return;
    int id = FreeFingerId();
    fingers_[finger] = id;
    Vec2 p = WindowToCanvas(nx * float(windowW), ny * float(windowH));
    input_.Push([id, p](InputModel& m) { m.PointerDown(id, p.x, p.y); });
}

void PointerInput::FingerMove(SDL_FingerID finger, float nx, float ny, int windowW, int windowH) {
    auto it = fingers_.find(finger);
    if (it == fingers_.end()) return;
    int id = it->second;
    Vec2 p = WindowToCanvas(nx * float(windowW), ny * float(windowH));
    input_.Push([id, p](InputModel& m) { m.PointerMove(id, p.x, p.y); });
}

void PointerInput::FingerUp(SDL_FingerID finger) {
    auto it = fingers_.find(finger);
    if (it == fingers_.end()) return;
    // Copied before the erase, which ends the iterator and frees the id for the next finger.
    int id = it->second;
    fingers_.erase(it);
    input_.Push([id](InputModel& m) { m.PointerUp(id); });
}

void PointerInput::ReleaseAll() {
    MouseUp();
    for (auto& [finger, id] : fingers_) {
        int held = id;
        input_.Push([held](InputModel& m) { m.PointerUp(held); });
    }
    fingers_.clear();
}

} // namespace cv::window
