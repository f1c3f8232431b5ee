#pragma once
// What each key and gamepad button does (content/controls.json): one list read by the window's help
// overlay and by the menu's controls page, so the two always say the same.
#include <string>
#include <string_view>
#include <vector>

namespace cv::content {

struct ControlRow {
    std::string press; // the key or button, as the player reads it
    std::string does;
};

struct ControlsContent {
    std::vector<ControlRow> keys;
    std::vector<ControlRow> gamepad;

    // Both lists have to fit on one page beside each other.
    static constexpr std::size_t kMaxRows = 12;
    static constexpr std::size_t kMaxPress = 24, kMaxDoes = 48;

    static ControlsContent Load(const std::string& path);
    static ControlsContent Parse(std::string_view text, const std::string& sourceName);
};

} // namespace cv::content
