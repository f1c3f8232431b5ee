#pragma once
// The stage trigger of the van (parking spot, gang zone) and of the on-foot character (errand and return
// spots): fills the park bar while the van stands in the spot and moves the mission on at each step of a
// stage.
#include "engine/core/Component.h"

namespace cv {

class GameObject;
class GamePlay;
class Image;

class TriggerForParking : public Behaviour {
  public:
    GameObject* parkbar = nullptr;
    GameObject* game_manager = nullptr;

    // Park bar fill per second of game time: full after 2 s in the spot.
    static constexpr float kFillRate = 0.5f;

    void OnTriggerEnter(Collider& other) override;
    void OnTriggerStay(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

  private:
    GamePlay* Game() const;
    bool OnVan() const;
    Image* Fill() const;
    void Errand(GameObject* spot, bool carriesBag);
};

} // namespace cv
