#pragma once
// The first-person kit's weapon: fires a round every fireInterval while fire is held (the muzzle flash object
// shows while firing) and aims down the sights while zoom is held, narrowing the camera's field of view.
#include "engine/core/Component.h"

namespace cv {

class Camera;
class GameObject;

class FPSWeapon : public Behaviour {
  public:
    float fireInterval = 0.15f; // seconds between rounds
    Camera* camera = nullptr;   // the view whose field of view the sights narrow
    GameObject* muzzleFlash = nullptr;
    float normalFov = 60, zoomFov = 30;
    float zoomSpeed = 8; // share of the way to the target field of view per second

    int RoundsFired() const { return rounds_; }
    bool Zoomed() const { return zoomed_; }
    void Update() override;

  private:
    int rounds_ = 0;
    float cooldown_ = 0;
    bool zoomed_ = false;
};

} // namespace cv
