#pragma once
// What the first-person kit reads each frame: a plain struct of the published input values, from whichever
// component on the player's object implements FirstPersonInputSource (the game's input mapping).
namespace cv {

struct FirstPersonInputs {
    float moveX = 0, moveY = 0; // strafe and walk, -2 .. 2 (buttons plus joystick)
    float lookX = 0, lookY = 0; // degrees-per-frame units of mouse look
    bool fireHold = false;
    bool zoomHold = false; // aim down the sights
};

class FirstPersonInputSource {
  public:
    virtual ~FirstPersonInputSource() = default;
    virtual FirstPersonInputs ReadFirstPersonInputs() const = 0;
};

} // namespace cv
