#pragma once
// Bound to the fire controls after the shot: each gangster's TargetHit takes what the shot took from that
// gangster, so its health label reads what the gunmen have dealt it (a gangster is done when either of its
// two health counters runs out, so the label follows the lower one).
#include <vector>

#include "engine/core/Component.h"

namespace cv {

class GameObject;

class TargetHealthSync : public Behaviour {
  public:
    std::vector<GameObject*> targets; // gangster bodies carrying a NavMeshManager and a TargetHit

    void Refresh();
};

} // namespace cv
