#pragma once
// Mouse and touch as the game's pointers: the mouse is the primary pointer (id 0), and so is the first finger
// when the mouse is not held; further fingers get ids of their own, so steering and throttle can be held at
// once. Positions go to reference pixels as the UI is laid out.
#include <SDL.h>

#include <map>

#include "app/window/WindowInput.h"
#include "engine/core/Math.h"

namespace cv::window {

class PointerInput {
  public:
    explicit PointerInput(WindowInput& input) : input_(input) {}
    // Drawable pixels per window unit (HiDPI windows have more than one).
    void SetPixelRatio(float rx, float ry) { ratioX_ = rx, ratioY_ = ry; }
    Vec2 WindowToCanvas(float wx, float wy) const;

    void MouseDown(float wx, float wy);
    void MouseMove(float wx, float wy);
    void MouseUp();
    // Normalised window coordinates, as SDL gives them for fingers.
    void FingerDown(SDL_FingerID finger, float nx, float ny, int windowW, int windowH);
    void FingerMove(SDL_FingerID finger, float nx, float ny, int windowW, int windowH);
    void FingerUp(SDL_FingerID finger);
    // Lets go of everything held (the window lost its focus, an ad covered the game).
    void ReleaseAll();
    bool MouseHeld() const { return mouseHeld_; }

  private:
    int FreeFingerId() const;
    WindowInput& input_;
    float ratioX_ = 1, ratioY_ = 1;
    bool mouseHeld_ = false;
    std::map<SDL_FingerID, int> fingers_;
};

} // namespace cv::window
