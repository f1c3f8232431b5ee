#pragma once
// The vehicle kit's camera: in smooth mode it follows behind its target (the van, or the walking character)
// at a distance and height, turning after the target with a lag; in fixed mode it sits every late tick at
// its anchor's world position and rotation (the van's front and side camera anchors).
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
    float lookHeight = 1.0f;      // the camera looks at this point above the target's origin
    float heightDamping = 2.0f;   // per second; higher follows height changes sooner
    float rotationDamping = 3.0f; // per second; higher swings behind the target sooner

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

    Mode mode_ = Mode::Smooth;
    bool snap_ = true;
    GameObject* followed_ = nullptr;
    float yaw_ = 0;
    float y_ = 0;
};

} // namespace cv
