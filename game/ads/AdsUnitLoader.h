#pragma once
// Hands the ad-unit ids to the units of the ad service on the same object. `AdsIdsData` is a JSON object text
// with an id array per unit name ({"_inter": ["id-A", "id-B"], ...}); the scene fills it from the settings.
// The ids are read into `_model` when the object is set up, before any unit loads.
#include <string>

#include "engine/core/Component.h"
#include "game/ads/AdsUnitModel.h"

namespace cv {

class AdsUnitLoader : public Behaviour {
  public:
    AdsUnitModel _model;
    std::string AdsIdsData;

    void Awake() override;
    void Start() override {}

    // Reads AdsIdsData into _model and gives every unit named there its list. A text that cannot be read is
    // logged and changes nothing.
    void ReteriveAdIds();

    // The ids of `data`, or false with a reason.
    static bool Parse(const std::string& data, AdsUnitModel& out, std::string& err);
};

} // namespace cv
