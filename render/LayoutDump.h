#pragma once
// The active UI as laid out now, for tests that check a picture against it: every active element of every
// root canvas in draw order with its path, rect (reference pixels, y up) and rect in the picture's pixels
// (y down), its picture or text, and whether it takes presses.
#include <string>

namespace cv {
class Engine;
}

namespace cv::render {

void WriteLayout(Engine& engine, const std::string& path);

} // namespace cv::render
