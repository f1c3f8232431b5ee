/*
 * Looks up a unit's id list by name and converts the whole model to and from a plain array of
 * lists. Both conversions walk kUnitNames and fetch each list through ForUnit, so a list's index
 * in the array is its name's index in that table.
 */
#include "game/ads/AdsUnitModel.h"

namespace cv {

// Casting const away is sound here because this overload runs on a non-const object.
std::vector<std::string>* AdsUnitModel::ForUnit(std::string_view unit) {
    return const_cast<std::vector<std::string>*>(static_cast<const AdsUnitModel&>(*this).ForUnit(unit));
}

const std::vector<std::string>* AdsUnitModel::ForUnit(std::string_view unit) const {
    if (unit == "_inter") return &_inter;
    if (unit == "_rewarded") return &_rewarded;
    if (unit == "_banner") return &_banner;
    if (unit == "_rectBanner") return &_rectBanner;
    if (unit == "_appOpen") return &_appOpen;
    if (unit == "_rewardInter") return &_rewardInter;
    return nullptr;
}

Value ValueConv<AdsUnitModel>::To(const AdsUnitModel& m) {
    Value::Array lists;
    // Each name in kUnitNames needs a branch in ForUnit, as the result is dereferenced with no
    // null test.
    for (auto name : AdsUnitModel::kUnitNames)
        lists.push_back(ValueConv<std::vector<std::string>>::To(*m.ForUnit(name)));
    return lists;
}

bool ValueConv<AdsUnitModel>::From(const Value& v, AdsUnitModel& out, std::string& err) {
    if (!v.IsArray() || v.AsArray().size() != AdsUnitModel::kUnitNames.size())
        return err =
                   "expected six id lists (_inter, _rewarded, _banner, _rectBanner, _appOpen, _rewardInter)",
               false;
    // Lists are filled into a temporary, so a bad entry halfway leaves out unchanged.
    AdsUnitModel tmp;
    for (size_t i = 0; i < AdsUnitModel::kUnitNames.size(); ++i) {
        auto name = AdsUnitModel::kUnitNames[i];
        if (!ValueConv<std::vector<std::string>>::From(v.AsArray()[i], *tmp.ForUnit(name), err))
            return err = std::string(name) + ": " + err, false;
    }
    out = std::move(tmp);
    return true;
}

} // namespace cv
