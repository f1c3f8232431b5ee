/*
 * Defines the two screen orientations and gives each a lowercase name at compile time.
 */
#pragma once
#include <string_view>

namespace kits {

enum class ScreenOrientation { Portrait, Landscape };

constexpr std::string_view ScreenOrientationName(ScreenOrientation o) {
    return o == ScreenOrientation::Portrait ? "portrait" : "landscape";
}

} // namespace kits
