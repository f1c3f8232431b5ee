#pragma once
// The ad and analytics SDK types that the ad layer's fields and operations carry, as the script registry
// reads and writes them: positions and sizes by their SDK names ("top", "mediumrectangle"), dependency states
// by their enumerator names. Sizes and load errors get small holders with a default, since registered fields
// and operation arguments must be default-constructible.
#include <string>

#include "engine/core/Value.h"
#include "kits/adnetwork/AdPosition.h"
#include "kits/adnetwork/AdSize.h"
#include "kits/adnetwork/LoadAdError.h"
#include "kits/adnetwork/Reward.h"
#include "kits/analytics/DependencyStatus.h"

namespace cv {

// A banner size; the SDK's smart banner unless set.
struct AdSizeValue : kits::AdSize {
    AdSizeValue() : kits::AdSize(kits::AdSize::SmartBanner()) {}
    AdSizeValue(const kits::AdSize& size) : kits::AdSize(size) {}
};

// A load error handed to a banner's failure handler; a no-fill error unless set.
struct LoadErrorValue : kits::LoadAdError {
    LoadErrorValue() : kits::LoadAdError(kits::AdError::NoFill, "No fill.", "") {}
    LoadErrorValue(const kits::LoadAdError& error) : kits::LoadAdError(error) {}
};

// The landscape anchored adaptive size for the full width of the screen.
kits::AdSize FullWidthAdaptiveSize();
// "smartbanner", "banner", "mediumrectangle", "adaptive" or "WxH"; false for anything else.
bool ParseAdSize(const std::string& name, kits::AdSize& out);

template <> struct ValueConv<kits::AdPosition> {
    static Value To(kits::AdPosition p) { return std::string(kits::AdPositionName(p)); }
    static bool From(const Value& v, kits::AdPosition& out, std::string& err);
};

template <> struct ValueConv<AdSizeValue> {
    static Value To(const AdSizeValue& s) { return s.Name(); }
    static bool From(const Value& v, AdSizeValue& out, std::string& err);
};

template <> struct ValueConv<LoadErrorValue> {
    static Value To(const LoadErrorValue& e) { return e.GetMessage(); }
    static bool From(const Value& v, LoadErrorValue& out, std::string& err);
};

template <> struct ValueConv<kits::Reward> {
    static Value To(const kits::Reward& r) { return r.type; }
    static bool From(const Value& v, kits::Reward& out, std::string& err);
};

template <> struct ValueConv<kits::DependencyStatus> {
    static Value To(kits::DependencyStatus s) { return std::string(kits::DependencyStatusName(s)); }
    static bool From(const Value& v, kits::DependencyStatus& out, std::string& err);
};

// The state named by its enumerator name; false for anything else.
bool ParseDependencyStatus(const std::string& name, kits::DependencyStatus& out);

} // namespace cv
