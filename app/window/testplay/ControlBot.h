#pragma once
// A test player for the window (the script's `autoplay`): it looks at the level as a player would at the
// screen and the minimap (where the van, the next spot, the roads and the car ahead are), keeps to the kerb
// lane with the traffic, and plays it with the keyboard alone or with the mouse alone on the on-screen
// controls, by putting key or mouse events into SDL's queue. The keyboard player holds keys together; the
// mouse player has one pointer, so it takes turns between the wheel and the pedals, as a person with a mouse
// has to.
#include <SDL.h>

#include <functional>
#include <set>
#include <string>

#include "app/AutopilotCore.h"
#include "engine/core/Math.h"
#include "kits/autopilot/DriveAutopilot.h"
#include "kits/autopilot/WalkAutopilot.h"

namespace cv::window {

class ControlBot {
  public:
    enum class Hand { Keys, Mouse };
    enum class Result { Playing, Won, Lost, OnFoot, Gunfight };
    struct Host {
        std::function<Vec2(Vec2 canvas)> canvasToWindow;
        Uint32 windowId = 0;
    };

    ControlBot(Hand hand, Host host) : hand_(hand), host_(std::move(host)) {}
    // Once a frame, before the window reads its events. `now` is real time in seconds (the dialogs and ads
    // that stop the game clock run on it); driving goes by the game's own clock. `stopAt` OnFoot: returns
    // OnFoot once the character walks; Gunfight: once the van is handed to its agent for the shoot-out.
    // Otherwise it plays on to the result.
    Result Step(Engine& engine, double now, Result stopAt = Result::Won);
    // Lets go of every key and the mouse.
    void Release();
    int Stages() const { return stages_; }
    Hand Uses() const { return hand_; }

  private:
    void Drive(GamePlay& gp, const GameplayLayout& layout, Engine& engine, double now, double game, float dt);
    // Presses the mouse and keeps it down at least this long and for two frames: a frame dropped between
    // the press and the release must not lose the click.
    void Click(Vec2 canvas, double now, double seconds);
    bool Holding(double now) const { return now < nextTap_ || frame_ < tapFrame_ + 2; }
    void Walk(GamePlay& gp, const GameplayLayout& layout, Engine& engine);
    void Shoot(Engine& engine);
    void Keys(std::set<SDL_Keycode> want);
    void Tap(SDL_Keycode k);
    void MouseTo(Vec2 canvas, bool down);
    void MouseUp();
    // The way to the spot over the town's roads.
    void PlanDrive(Engine& engine, GameObject& van, GameObject& park);
    // How far the van is from the way planned to the next spot, on the ground.
    float OffPath(Vec3 p) const;

    Hand hand_;
    Host host_;
    DriveAutopilot drive_;
    AutopilotCore core_;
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
    long frame_ = 0, tapFrame_ = -10;
    double lastGameTime_ = -1;
    double nextTrace_ = 0;
    // The mouse player's turn: on the wheel or on a pedal, and until when.
    enum class Turn { None, Wheel, Gas, Brake } turn_ = Turn::None;
    // Frames count where the controls need a frame to answer; game seconds for how long a turn lasts, so
    // the player drives alike at any frame rate.
    int framesInTurn_ = 0;
    double turnSince_ = 0;
    // Progress toward the spot: the nearest the van has been (path metres) and when it last got nearer
    // (game seconds).
    float closest_ = 1e30f;
    double closerAt_ = 0;
    // A gear click shows a frame or two later: no second click before this game time and frame.
    double gearWait_ = 0;
    long gearFrame_ = 0;
    float wheelFrom_ = 0;
    float wheelDeg_ = 90;
    float throttlePhase_ = 0, brakePhase_ = 0;
};

} // namespace cv::window
