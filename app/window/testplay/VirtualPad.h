#pragma once
// A game pad made inside SDL (a virtual joystick with the standard controller layout) for the test script.
// SDL announces it as a plugged-in controller, and its buttons and sticks reach the game along the same road
// as a real pad's. Names are SDL's controller names: buttons "a", "b", "x", "y", "back", "start",
// "leftshoulder", "rightshoulder", "dpup"...; axes "leftx", "lefty", "rightx", "righty" (-1..1) and
// "lefttrigger", "righttrigger" (0..1).
#include <SDL.h>

#include <string>

namespace cv::window {

class VirtualPad {
  public:
    VirtualPad() = default;
    ~VirtualPad() { Detach(); }
    VirtualPad(const VirtualPad&) = delete;
    VirtualPad& operator=(const VirtualPad&) = delete;

    // Each returns false and says why in `err` when SDL refuses.
    bool Attach(std::string& err);
    void Detach();
    bool Button(const std::string& name, bool down, std::string& err);
    bool Axis(const std::string& name, float value, std::string& err);
    bool Attached() const { return joystick_ != nullptr; }
    SDL_JoystickID Instance() const { return instance_; }

  private:
    SDL_Joystick* joystick_ = nullptr;
    SDL_JoystickID instance_ = -1;
};

} // namespace cv::window
