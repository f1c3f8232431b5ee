#pragma once
// The mission controller: reads the chosen level, shows only its objects, places the level's vehicle and
// walks the level through its stages (park, on foot, errand, return, drive on); opens the gunfight when the
// gang warning is confirmed and hands the end of the level to the level screens.
#include <vector>

#include "engine/core/Component.h"

namespace cv {

class GameObject;
class UIManager;

class GamePlay : public Behaviour {
  public:
    GameObject* Vehicles = nullptr;
    GameObject* Van = nullptr;
    GameObject* Spawnpoint = nullptr;
    GameObject* FPControl = nullptr;
    GameObject* GunPoint = nullptr;
    GameObject* Third_person = nullptr;
    GameObject* DollarBag = nullptr;
    GameObject* Levels = nullptr;
    GameObject* MainCam = nullptr;
    GameObject* CharacterCam = nullptr;
    GameObject* Minimap = nullptr;
    int Vehicle_index = 0;
    int level_index = 0;
    int c_level = 0;
    int child_index = 0;
    int shift = 0;
    GameObject* Gangsters = nullptr;
    GameObject* gang = nullptr;
    GameObject* ShootControls = nullptr;
    GameObject* joyStick = nullptr;
    GameObject* Gun = nullptr;
    GameObject* Shootingeffect = nullptr;
    std::vector<GameObject*> CamTarget;
    GameObject* UI_Manager = nullptr;
    GameObject* LevelTarget = nullptr;
    bool gang_flag = false;

    void Start() override;
    // The gun aim: each frame while a press that began on this object's collider lasts.
    void OnPointerDrag() override;

    void SetVehicleIndex();
    void SetVehicle();
    void NextLevelParking();
    void PlayerActivate();
    void CarTriggersActivate();
    void GangstersTriggers();
    GameObject* GetTarget() const { return LevelTarget; }

    void ShootingControls();
    void ActiveFPControlls();
    void DeActiveFPControlls();
    void Shooting(int i);
    void Disable();
    void BlastCar(int num);
    void PlayerPosition();
    void Get_Distance();

  private:
    GameObject* LevelObject() const;
    GameObject* CurrentStage() const;
    GameObject* GangsterObject() const;
    UIManager* Screens() const;
    // The van on its navigation agent (true) or on its own wheels (false).
    void SetVanOnAgent(bool onAgent);
};

} // namespace cv
