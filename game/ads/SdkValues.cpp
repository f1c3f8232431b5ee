/*
 * Turns loosely typed values into the ad SDK's types: banner sizes and positions, load errors,
 * rewards and dependency states. Each From tries the accepted forms in turn, writes out and
 * returns true on a match, and otherwise describes what it expected in err. ParseAdSize and
 * ParseDependencyStatus do the text matching and report failure without a message.
 */
#include "game/ads/SdkValues.h"

#include <cstdio>

#include "engine/input/Screen.h"

namespace cv {

kits::AdSize FullWidthAdaptiveSize() {
    // The cast drops any fraction, so a canvas 1920.7 wide gives 1920.
    return kits::AdSize::AnchoredAdaptive(int(Screen::CanvasSize().x), kits::ScreenOrientation::Landscape);
}

bool ParseAdSize(const std::string& name, kits::AdSize& out) {
    // Names must match exactly, including lower case.
    if (name == "smartbanner") return out = kits::AdSize::SmartBanner(), true;
    if (name == "banner") return out = kits::AdSize::Banner(), true;
    if (name == "mediumrectangle") return out = kits::AdSize::MediumRectangle(), true;
    if (name == "adaptive") return out = FullWidthAdaptiveSize(), true;
    int w = 0, h = 0;
    char tail = 0;
    // The extra %c catches trailing text: "320x50" yields 2 and passes, "320x50a" yields 3 and
    // "320" yields 1, so both fail. "320x0" yields 2 but fails the positive test.
    if (std::sscanf(name.c_str(), "%dx%d%c", &w, &h, &tail) == 2 && w > 0 && h > 0)
        return out = kits::AdSize(w, h), true;
    return false;
}

bool ValueConv<kits::AdPosition>::From(const Value& v, kits::AdPosition& out, std::string& err) {
    if (v.IsString()) {
        if (auto p = kits::ParseAdPosition(std::get<std::string>(v.v))) return out = *p, true;
    } else if (v.IsInt()) {
        auto i = std::get<int64_t>(v.v);
        // The range is checked before the cast, so a number outside 0 to Center never becomes an
        // enum value.
        if (i >= 0 && i <= int64_t(kits::AdPosition::Center)) return out = kits::AdPosition(i), true;
    }
    err =
        "expected a banner position (top, bottom, topleft, topright, bottomleft, bottomright, center), got " +
        v.TypeName();
    return false;
}

bool ValueConv<AdSizeValue>::From(const Value& v, AdSizeValue& out, std::string& err) {
    // Null is accepted and gives a default-constructed AdSizeValue, not an error.
    if (v.IsNull()) return out = AdSizeValue(), true;
    kits::AdSize size = kits::AdSize::SmartBanner();
    if (v.IsString() && ParseAdSize(std::get<std::string>(v.v), size)) return out = size, true;
    if (v.IsArray() && v.AsArray().size() == 2) {
        // Each side as an int field reads it: whole numbers an int can hold.
        int w = 0, h = 0;
        // The message for a single side is discarded; the caller gets the general one below, which
        // lists every accepted form.
        std::string sideErr;
        if (ValueConv<int>::From(v.AsArray()[0], w, sideErr) &&
            ValueConv<int>::From(v.AsArray()[1], h, sideErr) && w > 0 && h > 0)
            return out = kits::AdSize(w, h), true;
    }
    err = "expected a banner size (smartbanner, banner, mediumrectangle, adaptive, \"WxH\" or [w,h]), got " +
          v.TypeName();
    return false;
}

bool ValueConv<LoadErrorValue>::From(const Value& v, LoadErrorValue& out, std::string& err) {
    if (v.IsNull()) return out = LoadErrorValue(), true;
    // Plain text becomes a no-fill error carrying that text as its message.
    if (v.IsString())
        return out = kits::LoadAdError(kits::AdError::NoFill, std::get<std::string>(v.v), ""), true;
    err = "expected null or an error message, got " + v.TypeName();
    return false;
}

bool ValueConv<kits::Reward>::From(const Value& v, kits::Reward& out, std::string& err) {
    if (v.IsNull()) return out = kits::Reward{}, true;
    // A string names the reward type and the amount is fixed at 1, so "coins" becomes one of type
    // coins.
    if (v.IsString()) return out = kits::Reward{std::get<std::string>(v.v), 1}, true;
    err = "expected null or a reward type, got " + v.TypeName();
    return false;
}

bool ParseDependencyStatus(const std::string& name, kits::DependencyStatus& out) {
    // The scan depends on the states being numbered without gaps from 0 and on UnavailableOther
    // being the last; one added after it would not be found.
    for (int i = 0; i <= int(kits::DependencyStatus::UnavailableOther); ++i) {
        auto s = kits::DependencyStatus(i);
        if (kits::DependencyStatusName(s) == name) return out = s, true;
    }
    return false;
}

bool ValueConv<kits::DependencyStatus>::From(const Value& v, kits::DependencyStatus& out, std::string& err) {
    // Text that matches no state gets the same error as a value of the wrong type.
    if (v.IsString() && ParseDependencyStatus(std::get<std::string>(v.v), out)) return true;
    err = "expected a dependency status name (Available, UnavailableOther, ...), got " + v.TypeName();
    return false;
}

} // namespace cv
