#pragma once
// A second, simpler stage driver: places vehicle 0, shows stage 0 of level 0, plays a sequence of short
// camera "animations" at a parked stage through its public operations, and turns a first-person player with
// the horizontal axis within a window of headings. Independent of GamePlay.
#include "engine/core/Component.h"

namespace cv {

class GameObject;

class GameManager : public Behaviour {
  public:
    GameObject* Vehicles = nullptr;
    GameObject* Player = nullptr;
    GameObject* FPPlayer = nullptr;
    GameObject* Gangsters = nullptr;
    GameObject* Third_Person = nullptr;
    GameObject* DollarBag = nullptr;
    GameObject* SpawnPoint = nullptr;
    int Index = 0;
    int level_num = 0;
    int c_level = 0;
    int prev = 0;
    int A_c_level = 0;
    int A_prev = 0;
    GameObject* Levels = nullptr;
    GameObject* Curr_level = nullptr;
    GameObject* Cam = nullptr;
    GameObject* Character_Cam = nullptr;

    void Start() override;
    void Update() override;

    void ActiveCar();
    void ActivateLevelParking();
    void ActivateNextParking();
    void AnimationOnParking(int num);
    void NextAnimOnParking();
    void DeactivateAnim();
    void GangstersTriggers();
    void FPMode() {}

  private:
    GameObject* LevelObject() const;
    GameObject* Animations() const;
};

} // namespace cv
