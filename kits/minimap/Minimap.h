#pragma once
// The minimap's state: what it is centred on, how world positions map onto it, and which markers it shows
// where. Map coordinates are map units from the map's centre, x to the right and y up the map; with
// rotateWithTarget the target's heading points up, otherwise world +Z (north) does. Drawing reads Markers();
// nothing here draws.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace cv {

class GameObject;
class MinimapMarker;

struct MinimapMarkerView {
    const MinimapMarker* marker = nullptr;
    Vec2 map{};         // clamped to the map's radius when the spot is beyond it
    bool inside = true; // false when the spot lies beyond the radius (drawn at the edge)
    std::string icon;
    Vec3 colour{1, 1, 1};
};

class Minimap : public Behaviour {
  public:
    GameObject* target = nullptr; // follow target: the map centres on it (and turns with it if asked)
    Vec3 centre{};                // world centre when there is no target
    float scale = 1.0f;           // map units per metre
    float radius = 100.0f;        // map units from the centre to the edge
    bool rotateWithTarget = false;

    void SetFollowTarget(GameObject* t) { target = t; }
    GameObject* FollowTarget() const { return target; }

    Vec3 WorldCentre() const;
    // Degrees the map is turned by: the target's yaw when rotating with it, else 0.
    float Heading() const;
    Vec2 WorldToMap(Vec3 world) const;
    // Markers of this minimap's engine that are shown, with their map positions, in creation order.
    std::vector<MinimapMarkerView> Markers() const;
    void Markers(std::vector<MinimapMarkerView>& out) const;
};

} // namespace cv
