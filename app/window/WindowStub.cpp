/*
 * Refuses window mode, whatever the options, with a message and failure code.
 */
#include "app/window/WindowMode.h"

#include <iostream>

namespace cv {

int RunWindow(const WindowOptions&) {
    std::cerr << "cashvan: this build has no window; run `cashvan --headless` or `cashvan drive` instead.\n";
    return 1;
}

} // namespace cv
