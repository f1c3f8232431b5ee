#pragma once
// A test player for the window (the script's `autoplay`): it looks at the level as a player would (where the
// van and the next spot are) and plays it with the keyboard alone or with the mouse alone on the on-screen
// controls, by putting key or mouse events into SDL's queue. The keyboard player holds keys together; the
// mouse player has one pointer, so it takes turns between the wheel and the pedals, as a person with a mouse
// has to.
#include <SDL.h>

#include <functional>
#include <set>
#include <string>

#include "engine/core/Math.h"
#include "kits/autopilot/DriveAutopilot.h"
#include "kits/autopilot/WalkAutopilot.h"

namespace cv {
class Engine;
class GameObject;
class GamePlay;
class UIManager;
} // namespace cv

namespace cv::render {

class ControlBot {
  public:
    enum class Hand { Keys, Mouse };
    enum class Result { Playing, Won, Lost, OnFoot, Gunfight };
    struct Host {
        std::function<Vec2(Vec2 canvas)> canvasToWindow;
        Uint32 windowId = 0;
    };

    ControlBot(Hand hand, Host host) : hand_(hand), host_(std::move(host)) {}
    // `stopAt` OnFoot: returns OnFoot once the character walks; Gunfight: once the van is handed to its agent
    // for the shoot-out. Otherwise it plays on to the result.
    Result Step(Engine& engine, double now, float dt, Result stopAt = Result::Won);
    // Lets go of every key and the mouse.
    void Release();
    int Stages() const { return stages_; }
    Hand Uses() const { return hand_; }

  private:
    void Drive(GamePlay& gp, Engine& engine, double now, float dt);
    void Walk(GamePlay& gp, Engine& engine);
    void Shoot(Engine& engine);
    void Keys(std::set<SDL_Keycode> want);
    void Tap(SDL_Keycode k);
    void MouseTo(Vec2 canvas, bool down);
    void MouseUp();
    GameObject* Ui(Engine& engine, const std::string& name) const;

    Hand hand_;
    Host host_;
    DriveAutopilot drive_;
    WalkAutopilot walk_;
    GameObject* driveGoal_ = nullptr;
    GameObject* walkGoal_ = nullptr;
    int lastStage_ = -1;
    int stages_ = 0;
    std::set<SDL_Keycode> held_;
    bool mouseDown_ = false;
    Vec2 mouseAt_{};
    GameObject* mouseOn_ = nullptr;
    double nextTap_ = 0;
    // The mouse player's turn: on the wheel or on a pedal, and until when.
    enum class Turn { None, Wheel, Gas, Brake } turn_ = Turn::None;
    int framesInTurn_ = 0;
    double gearWait_ = 0;
    float wheelFrom_ = 0;
    float wheelDeg_ = 90;
    float throttlePhase_ = 0, brakePhase_ = 0;
};

} // namespace cv::render
