/*
 * Forwards each static read to the InputModel service of the engine that is current at the moment
 * of the call; nothing is cached here. Reads go through Current(), which gives null without an
 * engine, and then fall back to a neutral value. Model() is the way in for feeding and throws
 * instead, since it has no model to return a reference to.
 */
#include "engine/input/Input.h"

#include <stdexcept>

#include "engine/core/Engine.h"
#include "engine/input/InputModel.h"

namespace cv {
namespace {
// Without a running engine there is no input: reads see an empty model.
const InputModel* Current() {
    Engine* e = Engine::Current();
    return e ? &e->Service<InputModel>() : nullptr;
}
} // namespace

InputModel& Input::Model() {
    Engine* e = Engine::Current();
    if (!e) throw std::logic_error("Input::Model() needs a running engine");
    return e->Service<InputModel>();
}

float Input::GetAxis(const std::string& name) {
    auto* m = Current();
    return m ? m->Axis(name) : 0.0f;
}

float Input::GetAxisRaw(const std::string& name) {
    auto* m = Current();
    return m ? m->AxisRaw(name) : 0.0f;
}

bool Input::GetButton(const std::string& name) {
    auto* m = Current();
    return m && m->Button(name);
}

bool Input::GetButtonDown(const std::string& name) {
    auto* m = Current();
    return m && m->ButtonDown(name);
}

bool Input::GetButtonUp(const std::string& name) {
    auto* m = Current();
    return m && m->ButtonUp(name);
}

Vec3 Input::MousePosition() {
    auto* m = Current();
    Vec2 p = m ? m->PrimaryPosition() : Vec2{};
    return {p.x, p.y, 0};
}

bool Input::GetMouseButton(int button) {
    auto* m = Current();
    return button == 0 && m && m->PrimaryHeld();
}

bool Input::GetMouseButtonDown(int button) {
    auto* m = Current();
    if (button != 0 || !m) return false;
    const PointerState* p = m->Pointer(InputModel::kPrimaryPointer);
    // The primary pointer has no entry until its first press or move, so null counts as not
    // pressed.
    return p && p->pressedThisFrame;
}

bool Input::GetMouseButtonUp(int button) {
    auto* m = Current();
    if (button != 0 || !m) return false;
    const PointerState* p = m->Pointer(InputModel::kPrimaryPointer);
    return p && p->releasedThisFrame;
}

int Input::TouchCount() {
    auto* m = Current();
    return m ? m->HeldPointerCount() : 0;
}

Vec3 Input::Acceleration() {
    auto* m = Current();
    // The fallback equals the model's initial tilt, so both cases read as lying flat.
    return m ? m->Tilt() : Vec3{0, 0, -1};
}

} // namespace cv
