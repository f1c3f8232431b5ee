// Driver commands that feed the input model: pointer, axis, button, tilt. Each takes effect at the next frame
// start, like any other source's input.
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/Automation.h"
#include "engine/core/Engine.h"
#include "engine/core/Excerpt.h"
#include "engine/input/Input.h"
#include "engine/input/InputModel.h"
#include "engine/input/Screen.h"

namespace cv {
namespace {

// Accepts the word only when strtod consumes all of it: "1.5x" stops at the x and fails. On
// failure out is left untouched.
bool ParseNumber(const std::string& word, float& out) {
    if (word.empty()) return false;
    const char* begin = word.c_str();
    char* end = nullptr;
    // strtod reports a range error through errno but never clears it, so an old ERANGE would
    // reject a good number.
    errno = 0;
    double v = std::strtod(begin, &end);
    if (end != begin + word.size() || errno == ERANGE || !std::isfinite(v)) return false;
    out = float(v);
    return true;
}

float Number(const std::string& word, const std::string& what) {
    float v = 0;
    if (!ParseNumber(word, v))
        throw AutomationError(what + " must be a number, not \"" + Excerpt(word) + "\"");
    return v;
}

// Checks for the engine first, so a command fails with an AutomationError and not with the
// logic_error that Input::Model() throws.
InputModel& Model() {
    if (!Engine::Current()) throw AutomationError("no game is running");
    return Input::Model();
}

// Everything before the last word, joined by blanks: names such as "Joystick Move X".
std::string NameBeforeLast(const std::vector<std::string>& words) {
    std::string name;
    // For {"Joystick", "Move", "X", "0.5"} this gives "Joystick Move X". Writing the bound as i +
    // 1 keeps it right for an empty list, where size() - 1 would wrap around.
    for (size_t i = 0; i + 1 < words.size(); ++i)
        name += (i ? " " : "") + words[i];
    return name;
}

Vec2 ScreenPoint(const std::vector<std::string>& words) {
    if (words.size() != 3) throw AutomationError("pointer " + words[0] + " needs X and Y");
    Vec2 p{Number(words[1], "X"), Number(words[2], "Y")};
    // The canvas changes with the screen's shape, so the limits are read now and not fixed at 1280
    // x 720. Points exactly on an edge are accepted.
    Vec2 size = Screen::CanvasSize();
    if (p.x < 0 || p.y < 0 || p.x > size.x || p.y > size.y)
        throw AutomationError("the point lies off the screen (0.." + std::to_string(int(size.x)) + " x 0.." +
                              std::to_string(int(size.y)) + ", origin bottom left)");
    return p;
}
} // namespace
} // namespace cv

CV_AUTOMATION_COMMAND(pointer) {
    using namespace cv;
    if (words.empty()) throw AutomationError("pointer needs down X Y, move X Y or up");
    const std::string& what = words[0];
    if (what == "down") {
        Vec2 p = ScreenPoint(words);
        Model().PointerDown(InputModel::kPrimaryPointer, p.x, p.y);
    } else if (what == "move") {
        Vec2 p = ScreenPoint(words);
        Model().PointerMove(InputModel::kPrimaryPointer, p.x, p.y);
    } else if (what == "up") {
        // The release uses the pointer's position at the time it is applied, so coordinates would
        // have no effect.
        if (words.size() != 1) throw AutomationError("pointer up takes no position");
        Model().PointerUp(InputModel::kPrimaryPointer);
    } else {
        throw AutomationError("pointer needs down X Y, move X Y or up, not \"" + Excerpt(what) + "\"");
    }
    return true;
}

CV_AUTOMATION_COMMAND(axis) {
    using namespace cv;
    if (words.size() < 2) throw AutomationError("axis needs a name and a value");
    // The last word is the value and the rest is the name, so names may hold blanks. A bad number
    // throws before anything is queued.
    float v = Number(words.back(), "the axis value");
    Model().SetAxis(NameBeforeLast(words), v);
    return true;
}

CV_AUTOMATION_COMMAND(button) {
    using namespace cv;
    if (words.size() < 2) throw AutomationError("button needs a name and 0 or 1");
    const std::string& v = words.back();
    // Only these exact words pass; "1.0" or "true" is refused.
    if (v != "0" && v != "1")
        throw AutomationError("button state must be 0 or 1, not \"" + Excerpt(v) + "\"");
    Model().SetButton(NameBeforeLast(words), v == "1");
    return true;
}

CV_AUTOMATION_COMMAND(tilt) {
    using namespace cv;
    if (words.size() != 3) throw AutomationError("tilt needs X Y Z in units of gravity");
    Model().SetTilt(Number(words[0], "X"), Number(words[1], "Y"), Number(words[2], "Z"));
    return true;
}
