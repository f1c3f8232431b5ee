#pragma once
// A gangster of a gunfight: follows the van on its navigation agent, fires at it whenever its gun line meets
// the van (once per two seconds of game time), wears down the player's shared health bar by a tenth on every
// 11th hit, and dies when the player's gunman has shot its health away.
#include "engine/core/Component.h"

namespace cv {

class GameObject;
class NavAgent;

class NavMeshManager : public Behaviour {
  public:
    NavAgent* nav = nullptr;
    GameObject* Player = nullptr;
    bool flag = true;
    float range = 50;
    float health = 100;
    float health_01 = 100;
    float health_02 = 100;
    GameObject* CheckObj = nullptr;
    GameObject* Gun = nullptr;
    GameObject* Gang = nullptr;
    int c = 0;
    GameObject* game_play = nullptr;
    GameObject* HealthBar = nullptr;
    GameObject* BlastObject = nullptr;

    static constexpr float kRange = 50;
    static constexpr float kCoolDown = 2;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnCollisionEnter(Collider& other) override;
    void OnCollisionExit(Collider& other) override;

    void Shoot();
    void GunStop();
    void TakeDemage(float amount);
    void TakeDemage_01(float amount);
    void TakeDemage_02(float amount);

  private:
    void GetBlastObject();
    void Die();
};

} // namespace cv
