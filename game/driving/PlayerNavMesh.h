#pragma once
// A gunman with one wired gangster: the same aim ray through its camera's centre as the van's gunman, 5
// damage per press, and a call that sends its own navigation agent to the level target.
#include "engine/core/Component.h"

namespace cv {

class Camera;
class GameObject;
class NavAgent;

class PlayerNavMesh : public Behaviour {
  public:
    NavAgent* nav = nullptr;
    GameObject* Target = nullptr;
    Camera* cam = nullptr;
    GameObject* Game_Manager = nullptr;
    bool flag_01 = true;
    bool flag_02 = true;
    GameObject* G_NavMesh = nullptr;

    static constexpr float kDamage = 5;

    void Update() override;
    void playerMeshTargetSet();
    void BtnShooting();
};

} // namespace cv
