#pragma once
// The way to the goal: an arrow floating over the van (while driving) or over the character (on foot) that
// points at the current target, the stage's parking spot, errand spot or return spot, with the distance to
// it in a HUD label. Nothing shows while there is no target in view of the player (the shooting mode, a
// finished level).
#include <string>
#include <vector>

#include "engine/core/Component.h"

namespace cv {

class GameObject;
class Text;

class GoalArrow : public Behaviour {
  public:
    GameObject* game_manager = nullptr;   // carrier of GamePlay
    std::vector<GameObject*> parkSpots;   // by stage of the level
    std::vector<GameObject*> errandSpots; // by stage
    std::vector<GameObject*> returnSpots; // by stage
    GameObject* arrow = nullptr;          // the arrow's look, shown only with a target
    GameObject* DistancePanel = nullptr;  // the HUD panel of the label, shown with the arrow
    Text* Distance = nullptr;             // "<metres> <unit>"
    std::string unit = "m";
    float vanHeight = 4.0f;       // metres above the van's origin
    float characterHeight = 2.6f; // metres above the character's feet

    void LateUpdate() override;

    // The spot the player heads for now, and what the arrow floats over; null when there is none.
    GameObject* CurrentTarget() const;
    GameObject* Carrier() const;

  private:
    void Show(bool on);
};

} // namespace cv
