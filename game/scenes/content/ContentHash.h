#pragma once
#include <cstdint>
#include <string_view>

namespace cv::content {

// 64-bit FNV-1a: stable across runs and machines, so it can key caches built from content files.
std::uint64_t Fnv1a64(std::string_view bytes);

} // namespace cv::content
