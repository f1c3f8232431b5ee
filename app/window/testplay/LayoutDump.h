#pragma once
// The active UI as laid out now, for tests that check a picture against it: every active element of every
// root canvas in draw order with its path, rect (reference pixels, y up) and rect in the picture's pixels
// (y down), its picture or text, and whether it takes presses; the control the keyboard's focus is on (while
// it shows); and the notices the window draws over the game (a hint, the paused notice).
#include <string>
#include <vector>

#include "app/window/WindowPlayer.h"

namespace cv {
class Engine;
}

namespace cv::window {

void WriteLayout(Engine& engine, const std::string& path, const std::vector<WindowNotice>& notices = {});

} // namespace cv::window
