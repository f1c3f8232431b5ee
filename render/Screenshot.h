#pragma once
// Saves what was just drawn (the back buffer, before it is shown): PNG, or binary PPM for a name ending in
// ".ppm" (simple for tests to read back). Throws with one clear sentence when the file cannot be written.
#include <string>

namespace cv::render {

void SaveScreenshot(const std::string& path, int width, int height);

} // namespace cv::render
