#pragma once
// Shared pieces of the fuzz targets: the shipped content files and the one exception a loader may throw.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

namespace cv::fuzz {

inline std::string_view AsText(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// A file of the source tree's content/ folder, read once by the targets that fuzz overrides of it.
inline std::string ShippedContent(const std::string& name) {
    std::ifstream in(std::string(CASHVAN_SOURCE_DIR) + "/content/" + name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

} // namespace cv::fuzz
