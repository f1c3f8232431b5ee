#pragma once
// A driver session on the gameplay scene with the moves a player makes: open a level, close its objective,
// drive the van into a stage's parking spot and walk the character onto its errand and return spots. The van
// and the character are put into the real trigger volumes by position; the stage operations are never called.
#include <string>

#include "tests/support/DriveSession.h"

namespace cv::testing {

class MissionSession : public DriveSession {
  public:
    using DriveSession::DriveSession;

    // Loads the gameplay scene on `level` and runs its first frames (the level opens paused on its
    // objective).
    void Open(int level) {
        level_ = level;
        (*this)("set LevelSelection.Level_Index " + std::to_string(level));
        (*this)("load 3");
        (*this)("frames 2");
    }
    int level() const { return level_; }

    // A tap and the two frames in which its press and release take effect.
    void Tap(const std::string& path) {
        (*this)("tap " + path);
        (*this)("frames 2");
    }
    void CloseDialog() { Tap("/GameplayCanvas/Screens/Objective/Window/Close"); }

    std::string Stage(int s) const {
        return "/Levels.child[" + std::to_string(level_) + "].child[" + std::to_string(s) + "]";
    }
    std::string ParkSpot(int s) const { return Stage(s) + ".child[0]"; }
    std::string ErrandSpot(int s) const { return Stage(s) + ".child[1].child[1]"; }
    std::string ReturnSpot(int s) const { return Stage(s) + ".child[2]"; }
    int StageCount() {
        return (*this)("get /Levels.child[" + std::to_string(level_) + "].childCount").get<int>();
    }

    // Puts the van on its wheels in the middle of stage s's parking spot, turned the way the spot is.
    void VanIntoSpot(int s) {
        nlohmann::json p = (*this)("get " + ParkSpot(s) + ".position");
        nlohmann::json e = (*this)("get " + ParkSpot(s) + ".euler");
        (*this)("set GamePlay.Van.euler " + nlohmann::json::array({0, e[1], 0}).dump());
        Put("GamePlay.Van", p, 0.3f);
    }
    // Back at the spawn point, clear of every spot.
    void VanToSpawn() {
        (*this)("set GamePlay.Van.euler " + (*this)("get /Spawnpoint.child[0].euler").dump());
        Put("GamePlay.Van", (*this)("get /Spawnpoint.child[0].position"), 0.3f);
    }
    // Holds the van in the spot until the stage goes on foot.
    void Park(int s) {
        VanIntoSpot(s);
        (*this)("seconds 2.2");
    }
    void CharacterTo(const std::string& spot) {
        Put("GamePlay.Third_person", (*this)("get " + spot + ".position"), 0);
    }
    // Park, errand, return: the stage is done.
    void PlayStage(int s) {
        Park(s);
        CharacterTo(ErrandSpot(s));
        (*this)("frames 2");
        CloseDialog();
        CharacterTo(ReturnSpot(s));
        (*this)("frames 2");
    }

    bool Active(const std::string& path) { return (*this)("get " + path + ".activeInHierarchy").get<bool>(); }
    bool ScreenShown(int i) { return Active("/GameplayCanvas/Screens.child[" + std::to_string(i) + "]"); }
    float TimeScale() { return (*this)("get Time.timeScale").get<float>(); }

  private:
    void Put(const std::string& who, const nlohmann::json& p, float lift) {
        nlohmann::json at = {p[0].get<float>(), p[1].get<float>() + lift, p[2].get<float>()};
        (*this)("set " + who + ".position " + at.dump());
    }
    int level_ = 0;
};

} // namespace cv::testing
