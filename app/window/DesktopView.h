#pragma once
// The desktop player's settings as the window applies them: the remembered window size and full screen at
// start, the menu's later changes as they come (DesktopPrefs' revision), F11 stored as the player's choice,
// the window's size kept for the next start, and the frames-a-second figure for the counter.
#include <SDL.h>

#include <cstdint>

#include "game/frontend/DesktopPrefs.h"

namespace cv::window {

class DesktopView {
  public:
    // `resizable`: false on a page, where the browser owns the canvas's size: nothing is remembered or
    // applied at start there, as a page goes full screen only from the player's own press.
    DesktopView(SDL_Window* window, bool resizable);

    void Start();
    // Applies what changed since the last call; true when the drawing quality did.
    bool Update();
    void ToggleFullScreen();
    // The window's size as a window (also while full screen), for the next start.
    void Remember();

    const DesktopPrefs& Prefs() const { return prefs_; }
    // Once per shown frame, on the loop's clock in seconds.
    void CountFrame(double now);
    // Frames over the last half second or so; 0 until the first count.
    double Fps() const { return fps_; }

  private:
    bool IsFullScreen() const;
    void ApplyFullScreen(bool on);

    SDL_Window* window_;
    bool resizable_;
    DesktopPrefs prefs_;
    uint32_t revision_ = 0;
    int windowedW_ = 0, windowedH_ = 0;
    double countSince_ = -1, fps_ = 0;
    int counted_ = 0;
};

} // namespace cv::window
