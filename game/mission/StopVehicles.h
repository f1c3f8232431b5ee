#pragma once
// A traffic car's stop zone: halts the car's path movement while the player's vehicle or another traffic car
// is in the zone, and lets it drive on when such a body leaves.
#include "engine/core/Component.h"

namespace cv {

class PathFollower;

class StopVehicles : public Behaviour {
  public:
    PathFollower* sp = nullptr;

    void Awake() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

    static bool StopsTraffic(const GameObject& body);
};

} // namespace cv
