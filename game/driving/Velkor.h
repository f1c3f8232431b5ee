#pragma once
// An orbit rotator: dragging the primary pointer over the 3D view turns this object (a camera or its pivot)
// in yaw and pitch with inertia that dies away, pitch clamped between two limits. A drag that begins on a UI
// control (selected, or merely pressed like a joystick) does not turn it, until that control reports the
// pointer's release.
#include "engine/core/Component.h"

namespace cv {

class GameObject;
struct PointerEventData;

class Velkor : public Behaviour {
  public:
    GameObject* target = nullptr;
    float distance = 2;
    float xSpeed = 20;
    float ySpeed = 20;
    float yMinLimit = -90;
    float yMaxLimit = 90;
    float smoothTime = 2;
    float rotationYAxis = 0;
    float rotationXAxis = 0;
    float velocityX = 0;
    float velocityY = 0;
    bool isPointerUp = true;

    static float ClampAngle(float angle, float min, float max);
    void OnPointerUp(const PointerEventData& data);

    void Start() override;
    void LateUpdate() override;

  private:
    bool IsPointerOverUIObject();
    void InitEventsSystem(GameObject* ui);

    GameObject* blocker_ = nullptr; // the control whose press set isPointerUp false
};

} // namespace cv
