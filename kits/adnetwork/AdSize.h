#pragma once
#include <string>

#include "kits/adnetwork/ScreenOrientation.h"

namespace kits {

// A banner's size in density-independent pixels. A full-width size (smart banner) has width 0 and spans the
// screen it is drawn on.
class AdSize {
  public:
    enum class Type { Standard, AnchoredAdaptive, SmartBanner };

    AdSize(int width, int height);

    static AdSize Banner();          // 320 x 50
    static AdSize MediumRectangle(); // 300 x 250
    static AdSize SmartBanner();     // full width, 50 high
    // Full-width banner anchored to the top or bottom edge, its height chosen for the width and orientation.
    static AdSize AnchoredAdaptive(int width, ScreenOrientation orientation);

    int Width() const { return width_; }
    int Height() const { return height_; }
    Type GetType() const { return type_; }
    bool IsFullWidth() const { return type_ == Type::SmartBanner; }
    // "banner", "mediumrectangle", "smartbanner", "adaptive", or "WxH" for other standard sizes.
    std::string Name() const;

    bool operator==(const AdSize&) const = default;

  private:
    AdSize(int width, int height, Type type) : width_(width), height_(height), type_(type) {}

    int width_;
    int height_;
    Type type_;
};

} // namespace kits
