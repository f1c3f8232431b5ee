#pragma once
// The level clock: counts the time left down from the level's allowance, shows it as minutes and seconds,
// keeps the time spent for the level-complete screen and fails the level when the time is used up.
#include <string>
#include <vector>

#include "engine/core/Component.h"

namespace cv {

class GameObject;
class Text;

class Timer : public Behaviour {
  public:
    Text* timer = nullptr;
    Text* completedText = nullptr;
    float time = 0;
    float consumed = 0;
    static std::string timeFormat;
    static bool timeup;
    bool check = false;
    std::vector<int> time_array;
    GameObject* UI_control = nullptr;
    std::string levelCompTime;

    void Start() override;
    void Update() override;

    void ReSetTime();
    void ShowCompleteTime() {}

    // "{0:00}:{1:00}" of whole minutes and whole seconds of the minute, both truncated toward zero.
    static std::string Format(float seconds);
};

} // namespace cv
