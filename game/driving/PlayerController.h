#pragma once
// The bridge from the car controls to the van's vehicle controller: writes its four inputs (steer, throttle,
// brake, hand brake), keeps the selected gear and shows it on the gear indicator, locks and releases the hand
// brake and switches the brake light. The steering source follows the saved "steer" option: 0 the on-screen
// wheel, 1 the left/right buttons, 2 the device's tilt.
#include <array>

#include "engine/core/Component.h"

namespace cv {

class BrakeLights;
class GameObject;
class VehicleController;

class PlayerController : public Behaviour {
  public:
    VehicleController* vc = nullptr;
    BrakeLights* bl = nullptr;
    GameObject* Steer = nullptr;
    GameObject* Gear = nullptr;
    bool flag = false;
    bool flag1 = false;
    bool flag2 = false;
    std::array<GameObject*, 2> HandBrakeBtn{};
    GameObject* vehicle = nullptr;
    GameObject* game_play = nullptr;

    void Start() override;
    void Update() override;

    void SteerControls(int val);
    void throttleInput(int val);
    void HandBrake(int val);
    void SetHandBrake(bool nflag);
    void GearBox();
    void GearOption(bool n_flag);
    void VehcileChanged() {}

  private:
    void ReadVehicle();
    void ShowGear(bool forward);
    GameObject* BrakeLightObject() const;
};

} // namespace cv
