#pragma once
// A gun mount: turns a gun and its camera mount left and right with the virtual "Horizontal" axis inside a
// window of headings, pulls them back toward the window's edge when they leave it, and tells with a ray
// whether the gun points at a gangster.
#include "engine/core/Component.h"

namespace cv {

class GameObject;

class FPController : public Behaviour {
  public:
    GameObject* game_manager = nullptr;
    GameObject* FPGun = nullptr;
    GameObject* GunCamPos = nullptr;
    float h = 0;
    float range = 50;

    void Start() override;
    void FixedUpdate() override;
    void Update() override;
    void FPRotate();
};

} // namespace cv
