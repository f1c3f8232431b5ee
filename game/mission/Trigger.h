#pragma once
// A diagnostic twin of the stage trigger: logs the volumes it meets and changes nothing.
#include "engine/core/Component.h"

namespace cv {

class GameObject;

class Trigger : public Behaviour {
  public:
    GameObject* game_manager = nullptr;
    GameObject* parkbar = nullptr;

    void Start() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerStay(Collider& other) override;
};

} // namespace cv
