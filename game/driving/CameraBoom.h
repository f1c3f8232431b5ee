#pragma once
// A camera anchor on a boom behind its parent (an orbit pivot): every late tick it stands `length` back along
// the parent's forward line, turned as the parent is, and comes in to just in front of any fixed collider (a
// building, a traffic car) between the parent and that place, so a camera fixed at the anchor never looks
// out of a wall. Bodies (the character, the parked van) do not push it.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace cv {

class CameraBoom : public Behaviour {
  public:
    float length = 4.5f;    // metres behind the parent
    float clearance = 0.3f; // metres kept in front of a wall in the way (the camera's near plane)
    float minLength = 0.4f; // never closer to the parent than this

    void LateUpdate() override;

    // How far back along `back` (a unit vector) from `from` the anchor can stand.
    float Reach(Vec3 from, Vec3 back) const;
};

} // namespace cv
