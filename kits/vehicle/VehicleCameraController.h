#pragma once
// The vehicle kit's camera: in smooth mode it follows behind its target (the van, or the walking character)
// at a distance and height, turning after the target with a lag; in fixed mode it sits every late tick at
// its anchor's world position and rotation (the van's front and side camera anchors). A following camera
// stays out of walls: when a fixed collider (a building, a traffic car) lies between the target and the
// place it wants, it comes in to just in front of it at once, and goes back out smoothly once the way is
// clear. The target's own colliders and bodies (vans, the character) do not push it.
// A vehicle of the kit (a target with a VehicleController) is framed by its body, as a driver wants to see
// the road over it: distance is counted behind its back and height above its roof, and the camera looks at a
// point lookAhead in front of the middle of its roof, so the vehicle sits low in the picture with the road
// ahead above it. Any other target is framed by its origin: distance behind it, height above it, looking at
// lookHeight above it.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace cv {

class GameObject;

class VehicleCameraController : public Behaviour {
  public:
    enum class Mode { Smooth, Fixed };

    GameObject* target = nullptr; // followed in smooth mode
    GameObject* anchor = nullptr; // taken over in fixed mode
    float distance = 7.0f;
    float height = 3.0f;
    float lookHeight = 1.0f;      // the camera looks at this point above the target's origin (not a vehicle)
    float lookAhead = 6.0f;       // a vehicle: the camera looks this far ahead of the middle of its roof
    float heightDamping = 2.0f;   // per second; higher follows height changes sooner
    float rotationDamping = 3.0f; // per second; higher swings behind the target sooner
    float wallClearance = 0.3f;   // metres kept between the camera and a wall in the way (the near plane)
    float returnDamping = 4.0f;   // per second; how soon it goes back out once the way is clear

    void SetTarget(GameObject* t) { target = t; }
    GameObject* Target() const { return target; }
    void SetAnchor(GameObject* a) { anchor = a; }
    GameObject* Anchor() const { return anchor; }
    // Fixed mode: the anchor's pose every late tick.
    void FixedCam();
    // Smooth follow behind the target at distance 7 and height 3.
    void SmoothCam();
    Mode CurrentMode() const { return mode_; }
    std::string ModeName() const { return mode_ == Mode::Fixed ? "Fixed" : "Smooth"; }

    void OnEnable() override;
    void LateUpdate() override;

  private:
    void Follow(float dt);
    // How the target is framed, in its own space: what the distance and height are counted from, where the
    // camera looks, and the point walls are looked for from.
    struct Framing {
        float back = 0, top = 0;
        Vec3 look{}, pivot{};
    };
    Framing FramingOf(const GameObject& t) const;
    // How far from `pivot` toward `wanted` the camera can be without a fixed collider in between.
    float ClearReach(Vec3 pivot, Vec3 wanted) const;

    Mode mode_ = Mode::Smooth;
    bool snap_ = true;
    GameObject* followed_ = nullptr;
    float yaw_ = 0;
    float y_ = 0;
    float reach_ = -1; // the share of the way from the look point to the wanted spot it stands at now
};

} // namespace cv
