#pragma once
// Plays levels of the gameplay scene the way a player would: closes dialogs, drives the van along the roads
// to each parking spot with the vehicle inputs, walks the character to the errand and back, confirms gang
// warnings, and in a gunfight aims with drags on the open screen and presses the fire control until the
// gangsters are down while the van drives itself. Used by the headless demo, tests, benchmarks and soak runs.
#include <functional>
#include <string>
#include <vector>

#include "app/AutopilotCore.h"
#include "engine/core/Engine.h"
#include "kits/autopilot/AimAutopilot.h"
#include "kits/autopilot/DriveAutopilot.h"
#include "kits/autopilot/WalkAutopilot.h"

namespace cv {

class GamePlay;
class GameplayLayout;
class UIManager;

struct StageRun {
    double driveSeconds = 0; // game time from the stage's start until the van is parked and the character out
    double footSeconds = 0;  // from then until the next stage starts (or the level ends)
};

struct LevelRun {
    int level = 0;
    bool completed = false; // level complete or all levels complete shown
    bool failed = false;    // level failed shown
    int stages = 0;         // stages finished
    double gameSeconds = 0; // game time spent in the level
    long frames = 0;
    std::vector<StageRun> stageRuns; // one per stage begun
    int gangWarnings = 0;            // gang warnings confirmed
    int shots = 0;                   // presses of the fire control
};

class AutoPlayer {
  public:
    // The engine outlives the player.
    explicit AutoPlayer(Engine& engine, double fps = 60) : engine_(engine), dt_(1.0 / fps) {}
    ~AutoPlayer() { ReleaseAim(); }
    AutoPlayer(const AutoPlayer&) = delete;
    AutoPlayer& operator=(const AutoPlayer&) = delete;
    using Progress = std::function<void(const std::string&)>;

    // Chooses the level, loads the gameplay scene and plays until a result shows (or maxGameSeconds pass).
    LevelRun PlayLevel(int level, const Progress& progress = {}, double maxGameSeconds = 900);
    // One frame of play on the level already loaded; false once a result screen shows.
    bool Step();
    const LevelRun& Run() const { return run_; }
    // Called after every frame (pacing to real time, for example).
    void SetAfterFrame(std::function<void()> f) { afterFrame_ = std::move(f); }

  private:
    void Decide(GamePlay& gp, UIManager& ui, const GameplayLayout& layout);
    // The shooting mode of the stage the gunfight began in; false once there is nobody left to fight and the
    // self-driving van has come to a stand, or in a later stage.
    bool Fight(GamePlay& gp, UIManager& ui, const GameplayLayout& layout);
    void Drag(Vec2 pixels, const GameplayLayout& layout);
    void ReleaseAim();
    void Finish();

    Engine& engine_;
    double dt_;
    LevelRun run_;
    DriveAutopilot drive_;
    WalkAutopilot walk_;
    AimAutopilot aim_;
    AutopilotCore core_;
    GameObject* driveGoal_ = nullptr;
    GameObject* walkGoal_ = nullptr;
    int lastStage_ = -2;
    double stageStart_ = 0, parkedAt_ = 0;
    bool parked_ = false;
    // Gunfight: the primary pointer dragging on the aim surface, and the pace of the fire presses.
    bool aimHeld_ = false;
    Vec2 aimPress_, aimAt_;
    double lastShot_ = -1e9;
    int fightStage_ = -1;
    Vec3 stallFrom_;
    double stallSince_ = 0;
    Progress progress_;
    std::function<void()> afterFrame_;
};

} // namespace cv
