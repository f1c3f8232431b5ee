#pragma once
#include <string>

namespace cv {

struct WindowOptions {
    std::string dataDir;
    std::string settingsFile;
    std::string screenshot;
    double after = 3.0;
    int level = -1;
    // A phone or tablet has no keyboard: the hint that names the help key stays off its screen.
    bool hasKeyboard = true;
};

// Opens the window and plays; without a display says so and names the headless modes.
int RunWindow(const WindowOptions& opts);

} // namespace cv
