#pragma once
// What the two autopilots (the headless AutoPlayer and the window's test player) decide alike: whether the
// level is over, which dialog waits for an answer, where the current stage wants the van or the character,
// and the way there over the town's roads. Each player acts on it in its own way (calls into the scripts,
// or presses on the on-screen controls).
#include "engine/core/Math.h"
#include "kits/autopilot/DriveAutopilot.h"
#include "kits/autopilot/RoadRouter.h"

namespace cv {

class Engine;
class GameObject;
class GamePlay;
class GameplayLayout;
class UIManager;
struct StageView;

class AutopilotCore {
  public:
    enum class Outcome { Playing, Won, Lost };
    // The dialogs that stop the level until answered, in the order they are answered.
    enum class Dialog { None, Gang, Objective, Pause };

    // The level being played: its mission controller, its screens and the scene's layout (all null outside
    // the gameplay scene).
    struct Level {
        GamePlay* game = nullptr;
        UIManager* ui = nullptr;
        GameplayLayout* layout = nullptr;
    };
    static Level Look(Engine& engine);

    // A result screen shown: complete (or the whole game complete), or failed.
    static Outcome Result(const GameplayLayout& layout);
    static Dialog Waiting(const GameplayLayout& layout);
    // The dialog's screen object.
    static GameObject* Screen(const GameplayLayout& layout, Dialog d);

    // The stage being played, or null.
    static const StageView* CurrentStage(const GameplayLayout& layout, const GamePlay& gp);
    // Where the van goes: the parking spot while it is shown, else nowhere (stand still).
    static GameObject* DriveGoal(const StageView& stage);
    // Where the character walks: the errand while it is open, then back to the return spot.
    static GameObject* WalkGoal(const StageView& stage);
    static bool OnFoot(const GamePlay& gp);
    // The van handed to its agent for the shoot-out, with the shooting controls up.
    static bool InGunfight(const GamePlay& gp, const UIManager& ui);

    // Plans `drive`'s way from the van to the parking spot: in the kerb lane with the traffic over the
    // town's roads, keeping its distance from the car ahead measured from the van's own front; straight
    // over the navigation mesh where the roads give no route.
    void PlanDrive(Engine& engine, DriveAutopilot& drive, GameObject& van, GameObject& park);

  private:
    RoadRouter roads_;
    bool roadsBuilt_ = false;
};

} // namespace cv
