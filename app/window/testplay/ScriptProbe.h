#pragma once
// The test script's view of the running game: values read, written and called by the automation driver's
// paths ("GamePlay.Van.VehicleController.throttle", "Time.time", "/Canvas/Panel.active"), and the window's
// own state under "Window.fullscreen", "Window.size" (window pixels, [w, h]), "Window.waiting" (back from the
// background, paused until the player presses something), "App.paused", "Ad.covering" (a full-screen ad is
// up), "Ad.banners" (how many banners show) and "Focus" (the path of the control the keyboard's focus shows
// on, or null). Comparisons are of JSON values: numbers
// by value, anything else by equality.
#include <SDL.h>

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Math.h"

namespace cv {
class Engine;
}

namespace cv::window {

class ScriptProbe {
  public:
    struct Window {
        std::function<Uint32()> flags;
        std::function<Vec2()> size;
        std::function<bool()> waiting;
    };
    explicit ScriptProbe(Window window) : window_(std::move(window)) {}

    // Throws std::runtime_error with a sentence saying what is wrong with the path.
    nlohmann::json Read(Engine& engine, const std::string& path) const;
    void Write(Engine& engine, const std::string& path, const std::string& valueText) const;
    nlohmann::json Call(Engine& engine, const std::string& path, const std::vector<std::string>& args) const;

    // A script word as a value: JSON text (1, 0.5, true, "text", [1,2]) or else the bare word as a string.
    static nlohmann::json ParseValue(const std::string& text);
    // Empty when `have cmp want` holds (cmp: == != < > <= >=), otherwise why not.
    static std::string Compare(const nlohmann::json& have, const std::string& cmp,
                               const nlohmann::json& want);
    static bool IsComparison(const std::string& cmp);

  private:
    Window window_;
};

} // namespace cv::window
