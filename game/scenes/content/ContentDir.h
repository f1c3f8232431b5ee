#pragma once
#include <filesystem>

namespace cv::content {

// Where the content files are: $CASHVAN_CONTENT_DIR if set, else a content/ folder at ../ or ../../ from
// the executable's folder (an installed game or a build tree), else the source tree's content/.
std::filesystem::path ContentDir();

// The same search for a given executable path, without the environment (for tests).
std::filesystem::path ContentDirFor(const std::filesystem::path& executable);

} // namespace cv::content
