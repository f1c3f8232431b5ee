#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace cv::content {

// Where the content files are: $CASHVAN_CONTENT_DIR if set, else the first of ContentPlacesFor(the running
// program) that holds the world file. Throws std::runtime_error naming every folder it looked in when none
// does.
std::filesystem::path ContentDir();

// The folders an executable's content may be in, in the order they are tried: ../share/cashvan from its
// folder (an installed game, whatever the prefix), then ../content and ../../content (a build tree inside
// the source tree).
std::vector<std::filesystem::path> ContentPlacesFor(const std::filesystem::path& executable);

// The first of ContentPlacesFor(executable) that holds the world file, or an empty path.
std::filesystem::path ContentDirFor(const std::filesystem::path& executable);

} // namespace cv::content
