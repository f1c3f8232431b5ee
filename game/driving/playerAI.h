#pragma once
// The van's gunman in a gunfight: hands the van to its navigation agent toward the stage, keeps the aim state
// from a ray through the aiming camera's centre, and deals 20 damage per fire-button press to the gangster of
// the group that the aimed collider's tag names ("gang" the first, "gang2" the second).
#include "engine/core/Component.h"

namespace cv {

class Camera;
class GameObject;
class NavAgent;

class playerAI : public Behaviour {
  public:
    NavAgent* nav = nullptr;
    GameObject* target = nullptr;
    GameObject* Game_Manager = nullptr;
    bool flag_01 = false;
    bool flag_02 = false;
    Camera* cam = nullptr;
    GameObject* Particles = nullptr;
    GameObject* mGun = nullptr;
    GameObject* gangObj = nullptr;

    static constexpr float kDamage = 20;

    void Update() override;

    void CarSetAtAI();
    void ActivationAtAi();
    void SetTarget();
    void Shooting(int i);
    void BtnShooting();
    void Disable();
};

} // namespace cv
