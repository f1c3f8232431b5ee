#pragma once
// Plays levels of the gameplay scene the way a player would: closes dialogs, drives the van to each parking spot
// with the vehicle inputs, walks the character to the errand and back, confirms gang warnings. Used by the
// headless demo, tests, benchmarks and the soak run.
#include <functional>
#include <string>

#include "engine/core/Engine.h"
#include "kits/autopilot/DriveAutopilot.h"
#include "kits/autopilot/WalkAutopilot.h"

namespace cv {

class GamePlay;
class UIManager;

struct LevelRun {
    int level = 0;
    bool completed = false; // level complete or all levels complete shown
    bool failed = false;    // level failed shown
    int stages = 0;         // stages finished
    double gameSeconds = 0; // game time spent in the level
    long frames = 0;
};

class AutoPlayer {
public:
    explicit AutoPlayer(Engine& engine, double fps = 60) : engine_(engine), dt_(1.0 / fps) {}
    using Progress = std::function<void(const std::string&)>;

    // Chooses the level, loads the gameplay scene and plays until a result shows (or maxGameSeconds pass).
    LevelRun PlayLevel(int level, const Progress& progress = {}, double maxGameSeconds = 900);
    // One frame of play on the level already loaded; false once a result screen shows.
    bool Step();
    const LevelRun& Run() const { return run_; }
    // Called after every frame (pacing to real time, for example).
    void SetAfterFrame(std::function<void()> f) { afterFrame_ = std::move(f); }

private:
    void Decide(GamePlay& gp, UIManager& ui);
    GameObject* CurrentStage(GamePlay& gp) const;

    Engine& engine_;
    double dt_;
    LevelRun run_;
    DriveAutopilot drive_;
    WalkAutopilot walk_;
    GameObject* driveGoal_ = nullptr;
    GameObject* walkGoal_ = nullptr;
    int lastStage_ = -2;
    Progress progress_;
    std::function<void()> afterFrame_;
};

} // namespace cv
