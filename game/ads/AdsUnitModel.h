#pragma once
// The ad-unit ids of the six units of the ad service, one ordered list each, named after the units.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Value.h"

namespace cv {

struct AdsUnitModel {
    std::vector<std::string> _inter;
    std::vector<std::string> _rewarded;
    std::vector<std::string> _banner;
    std::vector<std::string> _rectBanner;
    std::vector<std::string> _appOpen;
    std::vector<std::string> _rewardInter;

    static constexpr std::array<std::string_view, 6> kUnitNames = {
        "_inter", "_rewarded", "_banner", "_rectBanner", "_appOpen", "_rewardInter"};
    // Null for a name that is not one of kUnitNames.
    std::vector<std::string>* ForUnit(std::string_view unit);
    const std::vector<std::string>* ForUnit(std::string_view unit) const;
};

// Read and written as six id arrays in kUnitNames order.
template <> struct ValueConv<AdsUnitModel> {
    static Value To(const AdsUnitModel& m);
    static bool From(const Value& v, AdsUnitModel& out, std::string& err);
};

} // namespace cv
