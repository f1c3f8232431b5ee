#pragma once
// Walks a character toward a target along the navmesh path at walking speed: gives the direction to move in
// each frame (for a walking-character controller), or moves a transform itself.
#include <vector>

#include "engine/core/Math.h"

namespace cv {

class NavSystem;
class Transform;

class WalkAutopilot {
  public:
    float speed = 1.6f;        // m/s
    float arriveRadius = 0.4f; // metres from the goal that count as there
    float cornerRadius = 0.3f; // metres from a corner at which the next one is taken

    // The navmesh path from `from` to `to`, or the straight line when there is no mesh or no path.
    bool Plan(NavSystem* nav, Vec3 from, Vec3 to);
    void SetPath(std::vector<Vec3> corners);
    const std::vector<Vec3>& Path() const { return path_; }

    // Unit horizontal direction toward the next corner; zero once within arriveRadius of the goal.
    Vec3 Direction(Vec3 position);
    bool Arrived() const { return arrived_; }
    // Moves the transform toward the goal by speed * dt, facing the way it walks; true once arrived.
    bool Step(Transform& t, float dt);

  private:
    std::vector<Vec3> path_;
    size_t next_ = 0;
    bool arrived_ = true;
};

} // namespace cv
