#include "game/driving/Velkor.h"

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Liveness.h"

namespace cv {
namespace {
constexpr const char* kPointerUpKey = "Velkor.OnPointerUp";
}

float Velkor::ClampAngle(float angle, float min, float max) {
    if (angle < -360) angle += 360;
    if (angle > 360) angle -= 360;
    if (angle < min) return min;
    if (angle > max) return max;
    return angle;
}

void Velkor::OnPointerUp(const PointerEventData&) {
    isPointerUp = true;
}

void Velkor::Start() {
    Vec3 e = transform().EulerAngles();
    rotationYAxis = e.y;
    // Euler angles read back in 0..360; a camera pitched up (say 350) is -10, not a pitch past the limit.
    rotationXAxis = e.x > 180 ? e.x - 360 : e.x;
    if (auto* rb = gameObject()->GetComponent<Rigidbody>()) rb->SetFreezeRotation(true);
}

void Velkor::LateUpdate() {
    if (!target) return;
    bool held = Input::GetMouseButton(0);
    // A control hidden while it was held (the on-foot controls go when the character reaches the van) never
    // reports its release; once the pointer is up that press is over all the same.
    if (!held && !isPointerUp && (!IsLiveObject(blocker_) || !blocker_->ActiveInHierarchy()))
        isPointerUp = true;
    if (held && !IsPointerOverUIObject()) {
        velocityX += xSpeed * Input::GetAxis("Mouse X") * distance * 0.02f;
        velocityY += ySpeed * Input::GetAxis("Mouse Y") * 0.02f;
    }
    rotationYAxis += velocityX;
    rotationXAxis = ClampAngle(rotationXAxis - velocityY, yMinLimit, yMaxLimit);
    transform().SetRotation(Quat::Euler(rotationXAxis, rotationYAxis, 0));
    float t = Clamp01(Time::DeltaTime() * smoothTime);
    velocityX = velocityX + (0 - velocityX) * t;
    velocityY = velocityY + (0 - velocityY) * t;
}

bool Velkor::IsPointerOverUIObject() {
    EventSystem* es = EventSystem::Find();
    GameObject* control = es ? es->CurrentSelectedGameObject() : nullptr;
    // The joysticks, pedals and hold buttons take a press without becoming the selection: a drag that began
    // on one of them belongs to the UI just the same.
    if (!control && es) control = es->PressedControl(InputModel::kPrimaryPointer);
    if (control) {
        InitEventsSystem(control);
        isPointerUp = false;
        blocker_ = control;
        return true;
    }
    return !isPointerUp;
}

void Velkor::InitEventsSystem(GameObject* ui) {
    auto* trigger = ui->GetComponent<EventTrigger>();
    if (!trigger) trigger = ui->AddComponent<EventTrigger>();
    trigger->AddOnce(EventTriggerType::PointerUp, this, kPointerUpKey,
                     [this](const PointerEventData& d) { OnPointerUp(d); });
}

CV_REGISTER_CLASS(Velkor) {
    r.Field("target", &Velkor::target).Field("distance", &Velkor::distance);
    r.Field("xSpeed", &Velkor::xSpeed).Field("ySpeed", &Velkor::ySpeed);
    r.Field("yMinLimit", &Velkor::yMinLimit).Field("yMaxLimit", &Velkor::yMaxLimit);
    r.Field("smoothTime", &Velkor::smoothTime);
    r.Field("rotationYAxis", &Velkor::rotationYAxis).Field("rotationXAxis", &Velkor::rotationXAxis);
    r.Field("velocityX", &Velkor::velocityX).Field("velocityY", &Velkor::velocityY);
    r.Field("isPointerUp", &Velkor::isPointerUp);
    r.StaticOp("ClampAngle", &Velkor::ClampAngle);
}

} // namespace cv
