#pragma once

#include <filesystem>

namespace cv {

// Where the game keeps its saved values and user settings:
// $CASHVAN_DATA_DIR, else $XDG_DATA_HOME/cashvan, else ~/.local/share/cashvan.
std::filesystem::path DefaultDataDir();

} // namespace cv
