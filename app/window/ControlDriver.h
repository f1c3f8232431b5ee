#pragma once
// Keyboard and game pad play the game through its own on-screen controls, never around them: each held key
// is a finger of its own on the control it stands for (the gas and brake pedals, the steering wheel turned
// by a dragging finger or the arrow buttons, the walking joystick, the fire button), and each single press
// taps a button (gear, camera, pause). So whatever a control does when touched, a key does too, and a hidden
// control does nothing. Tilt steering takes the left/right keys as a tilted phone, and aiming takes them as
// "Mouse X"/"Mouse Y" with a finger dragging the aim surface.
// Where none of the game's own controls can be pressed (a dialog over the level, the menus), the arrows,
// the D-pad and the stick move the focus between the screen's buttons (engine/ui/FocusNavigator.h) and
// Enter or A presses the focused one, so every answer is open to a keyboard or a pad. Back (Esc, B, Start,
// a phone's Back) only closes or goes back: it never answers a question or leaves a result screen.
//
//   arrows / WASD   steer, throttle and brake; walk on foot; aim in the gunfight; move the focus
//   Space           hand brake while held        R  gear           C  camera view
//   F / left click  fire in the shooting mode    E  switch shooting and driving
//   Esc             pause / back / close          Enter  press the focused button
#include <SDL.h>

#include <array>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/window/WindowInput.h"
#include "engine/core/Math.h"

namespace cv {
class GameObject;
class GameplayLayout;
enum class GameControl;
} // namespace cv

namespace cv::window {

class ControlDriver {
  public:
    explicit ControlDriver(WindowInput& input) : input_(input) {}

    // Key presses and releases, from the window or a test script. Returns whether the key is one of ours.
    bool Key(SDL_Keycode key, bool down, bool repeat);
    void SetPad(SDL_GameController* pad) { pad_ = pad; }
    SDL_GameController* Pad() const { return pad_; }
    // A mouse press on the 3D view in the shooting mode fires as long as it is held.
    void SetMouseFire(bool held) { mouseFire_ = held; }
    bool ShootingMode() const;
    // Called before each frame: holds, moves and lifts the virtual fingers to match what is held.
    void Update(float dt);
    // A mouse press or a touch: the focus is put away until a key or the pad is used again.
    void PointerUsed() { keysInUse_ = false; }
    // Called instead of Update while the game takes no input (an ad covers it, the window is in the
    // background): a pad button pressed meanwhile presses nothing when the game comes back.
    void Idle();
    void ReleaseAll();

  private:
    struct Finger {
        int id = 0;
        GameObject* target = nullptr;
        bool down = false;
        Vec2 at{};
    };
    enum class Edge {
        Gear,
        Camera,
        Mode,
        Back,
        Confirm,
        HandBrakeOn,
        HandBrakeOff,
        FocusUp,
        FocusDown,
        FocusLeft,
        FocusRight
    };

    void Index();
    // The top-most shown face of one of the level's controls.
    GameObject* Active(GameControl c) const;
    void Hold(Finger& f, GameObject* target, Vec2 at);
    void Hold(Finger& f, GameObject* target);
    void MoveTo(Finger& f, Vec2 at);
    void Lift(Finger& f);
    void Tap(GameObject* target);
    struct Drawn;
    bool Covered(const Drawn& b) const;
    GameObject* PickBackButton() const;
    void RunEdge(Edge e);
    // Whether a finger's tap at the control's centre would reach it, on this frame's layout.
    bool Reachable(GameObject* control) const;
    void StickFocus(float dt);
    void Steer(float target, float dt, GameObject* wheel, GameObject* left, GameObject* right);
    bool KeyHeld(std::initializer_list<SDL_Keycode> keys) const;
    float PadAxis(SDL_GameControllerAxis a) const;
    bool PadButton(SDL_GameControllerButton b) const;

    WindowInput& input_;
    SDL_GameController* pad_ = nullptr;
    std::set<SDL_Keycode> held_;
    std::vector<Edge> edges_;
    std::array<bool, SDL_CONTROLLER_BUTTON_MAX> padWas_{};
    bool mouseFire_ = false;
    bool padHandBrake_ = false;
    bool navigating_ = false;    // this frame's screen is played by focus
    bool keysInUse_ = true;      // keys or the pad, not a pointer, were used last: the focus shows
    bool keyPressed_ = false;    // a key went down since the last frame
    bool focusWasShown_ = false; // keys were in use as the frame began
    std::optional<Edge> stickDir_;
    float stickWait_ = 0;

    // The active UI as of this frame: the controls (the top-most face of a control wins) and the buttons in
    // draw order with the index of the last full-screen panel above which a dialog's buttons lie.
    const GameplayLayout* layout_ = nullptr;
    std::vector<GameObject*> controls_;
    struct Drawn {
        GameObject* go;
        size_t order;
    };
    std::vector<Drawn> buttons_;
    std::vector<Drawn> blockers_; // graphics that take presses, in draw order
    size_t lastModal_ = 0;

    Finger gas_{101}, brake_{102}, wheel_{103}, left_{104}, right_{105}, walk_{106}, fire_{107}, aim_{108};
    int nextTap_ = 0;
    float steer_ = 0;     // wheel turn asked for so far, -1..1
    float steerFrom_ = 0; // the wheel's value when the finger went down
    float tilt_ = 0;
    bool tilting_ = false;
    bool aimWiggle_ = false;
    bool aiming_ = false;
};

} // namespace cv::window
