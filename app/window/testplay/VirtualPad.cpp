#include "app/window/testplay/VirtualPad.h"

#include <algorithm>
#include <cmath>

namespace cv::window {
namespace {
// The classic pad: the face, shoulder, stick and menu buttons and the d-pad; no paddles or touch pad.
constexpr int kButtons = SDL_CONTROLLER_BUTTON_DPAD_RIGHT + 1;
constexpr int kAxes = SDL_CONTROLLER_AXIS_MAX;
} // namespace

bool VirtualPad::Attach(std::string& err) {
    if (joystick_) return true;
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = kAxes;
    desc.nbuttons = kButtons;
    // With every button and axis present, SDL maps joystick button i to controller button i (and axes alike).
    desc.button_mask = (1u << kButtons) - 1;
    desc.axis_mask = (1u << kAxes) - 1;
    desc.name = "Cash Van test pad";
    int device = SDL_JoystickAttachVirtualEx(&desc);
    if (device < 0) {
        err = std::string("SDL made no virtual pad: ") + SDL_GetError();
        return false;
    }
    joystick_ = SDL_JoystickOpen(device);
    if (!joystick_) {
        err = std::string("the virtual pad cannot be opened: ") + SDL_GetError();
        SDL_JoystickDetachVirtual(device);
        return false;
    }
    instance_ = SDL_JoystickInstanceID(joystick_);
    // Triggers rest at the bottom of their range.
    SDL_JoystickSetVirtualAxis(joystick_, SDL_CONTROLLER_AXIS_TRIGGERLEFT, SDL_JOYSTICK_AXIS_MIN);
    SDL_JoystickSetVirtualAxis(joystick_, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, SDL_JOYSTICK_AXIS_MIN);
    return true;
}

void VirtualPad::Detach() {
    if (!joystick_) return;
    SDL_JoystickClose(joystick_);
    joystick_ = nullptr;
    // Device indexes shift as devices come and go: find ours by its instance.
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        if (SDL_JoystickGetDeviceInstanceID(i) == instance_) {
            SDL_JoystickDetachVirtual(i);
            break;
        }
    instance_ = -1;
}

bool VirtualPad::Button(const std::string& name, bool down, std::string& err) {
    SDL_GameControllerButton b = SDL_GameControllerGetButtonFromString(name.c_str());
    if (b == SDL_CONTROLLER_BUTTON_INVALID || int(b) >= kButtons) {
        err = "the pad has no button named " + name;
        return false;
    }
    if (!joystick_) {
        err = "no pad is attached";
        return false;
    }
    SDL_JoystickSetVirtualButton(joystick_, int(b), down ? SDL_PRESSED : SDL_RELEASED);
    return true;
}

bool VirtualPad::Axis(const std::string& name, float value, std::string& err) {
    SDL_GameControllerAxis a = SDL_GameControllerGetAxisFromString(name.c_str());
    if (a == SDL_CONTROLLER_AXIS_INVALID) {
        err = "the pad has no axis named " + name;
        return false;
    }
    if (!joystick_) {
        err = "no pad is attached";
        return false;
    }
    bool trigger = a == SDL_CONTROLLER_AXIS_TRIGGERLEFT || a == SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
    // A trigger's raw axis spans the whole range from rest to fully pulled.
    double v = trigger ? std::clamp(double(value), 0.0, 1.0) * 65535.0 - 32768.0
                       : std::clamp(double(value), -1.0, 1.0) * 32767.0;
    SDL_JoystickSetVirtualAxis(joystick_, int(a), Sint16(std::lround(v)));
    return true;
}

} // namespace cv::window
