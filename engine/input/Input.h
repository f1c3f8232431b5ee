#pragma once
// How scripts read input: a static face of the current engine's input model (engine/input/InputModel.h).
// Virtual buttons and axes by name ("Fire", "Joystick Move X", "Horizontal", "Mouse X", ...); unknown names
// read 0 / false. Feeding goes through Input::Model().
#include <string>

#include "engine/core/Math.h"

namespace cv {

class InputModel;

class Input {
  public:
    // The current engine's model, created on first use.
    static InputModel& Model();

    static float GetAxis(const std::string& name);
    static float GetAxisRaw(const std::string& name);
    static bool GetButton(const std::string& name);
    static bool GetButtonDown(const std::string& name);
    static bool GetButtonUp(const std::string& name);

    // The primary pointer, in reference pixels (origin bottom left), z = 0.
    static Vec3 MousePosition();
    // Button 0 is the primary pointer (left mouse button or first finger); the others are never held.
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    static int TouchCount();

    // The accelerometer, in units of gravity; (0, 0, -1) lying flat.
    static Vec3 Acceleration();
};

} // namespace cv
