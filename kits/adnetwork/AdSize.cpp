/*
 * Builds banner sizes and names them, with the type deciding the name before the dimensions do.
 */
#include "kits/adnetwork/AdSize.h"

#include <algorithm>
#include <cmath>

namespace kits {

AdSize::AdSize(int width, int height) : AdSize(width, height, Type::Standard) {}

AdSize AdSize::Banner() {
    return AdSize(320, 50);
}

AdSize AdSize::MediumRectangle() {
    return AdSize(300, 250);
}

AdSize AdSize::SmartBanner() {
    return AdSize(0, 50, Type::SmartBanner);
}

AdSize AdSize::AnchoredAdaptive(int width, ScreenOrientation orientation) {
    // Landscape screens are short, so the banner takes a smaller share of the width there.
    const double share = orientation == ScreenOrientation::Landscape ? 0.07 : 0.15;
    // In portrait a width of 360 gives 54, while 1000 gives 150 and is cut to 90. A zero or
    // negative width gives the minimum of 32.
    const int height = std::clamp(static_cast<int>(std::lround(width * share)), 32, 90);
    return AdSize(std::max(width, 0), height, Type::AnchoredAdaptive);
}

std::string AdSize::Name() const {
    switch (type_) {
    case Type::AnchoredAdaptive:
        return "adaptive";
    case Type::SmartBanner:
        return "smartbanner";
    case Type::Standard:
        break;
    }
    // Other standard sizes are named by their dimensions, so 728 by 90 becomes "728x90".
    if (*this == Banner()) return "banner";
    if (*this == MediumRectangle()) return "mediumrectangle";
    return std::to_string(width_) + "x" + std::to_string(height_);
}

} // namespace kits
