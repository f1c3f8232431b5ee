/*
 * Replaces the ad units' id lists with those given as JSON text in AdsIdsData. Awake parses the
 * text into a model and hands each list to the matching unit of the service. One bad entry rejects
 * the whole text: the error is logged and no unit changes.
 */
#include "game/ads/AdsUnitLoader.h"

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "game/ads/AdsManagerWrapper.h"
#include "game/ads/AppOpen.h"
#include "game/ads/BannerAd.h"
#include "game/ads/Interstitial.h"
#include "game/ads/Rewarded.h"
#include "game/ads/RewardedInterstitial.h"

namespace cv {
namespace {
// An empty list keeps the ids the unit already has, so the text may name just the units it wants
// to change.
template <class Unit> void Hand(Unit* unit, const std::vector<std::string>& ids) {
    if (unit && !ids.empty()) unit->AdUnitID = ids;
}
} // namespace

bool AdsUnitLoader::Parse(const std::string& data, AdsUnitModel& out, std::string& err) {
    // The last argument turns exceptions off: malformed text comes back as a discarded value,
    // which the next line tests.
    nlohmann::json j = nlohmann::json::parse(data, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return err = "AdsIdsData is not a JSON object", false;
    // Filled apart from `out`, which is assigned only after every entry has passed, so a failed
    // parse leaves the caller's model as it was.
    AdsUnitModel model;
    for (const auto& [key, value] : j.items()) {
        std::vector<std::string>* list = model.ForUnit(key);
        if (!list) return err = "AdsIdsData/" + key + ": not an ad unit of the service", false;
        if (!value.is_array()) return err = "AdsIdsData/" + key + ": expected an array of ids", false;
        for (size_t i = 0; i < value.size(); ++i) {
            // The index in the message counts from zero: an empty second id under key K is
            // reported as AdsIdsData/K/1.
            if (!value[i].is_string() || value[i].get<std::string>().empty())
                return err = "AdsIdsData/" + key + "/" + std::to_string(i) + ": expected a non-empty id",
                       false;
            list->push_back(value[i].get<std::string>());
        }
    }
    out = std::move(model);
    return true;
}

void AdsUnitLoader::Awake() {
    ReteriveAdIds();
}

void AdsUnitLoader::ReteriveAdIds() {
    if (AdsIdsData.empty()) return;
    std::string err;
    if (!Parse(AdsIdsData, _model, err)) {
        AdsManagerWrapper::LogThrough(err);
        return;
    }
    // Taken from this game object and not from Instance, so the loader has to sit beside the
    // service to have an effect.
    auto* service = gameObject()->GetComponent<AdsManagerWrapper>();
    if (!service) return;
    Hand(service->_inter, _model._inter);
    Hand(service->_rewarded, _model._rewarded);
    Hand(service->_banner, _model._banner);
    Hand(service->_rectBanner, _model._rectBanner);
    Hand(service->_appOpen, _model._appOpen);
    Hand(service->_rewardInter, _model._rewardInter);
}

CV_REGISTER_CLASS(AdsUnitLoader) {
    // After the service has claimed Instance, before anything loads.
    r.Priority(-90);
    r.Field("_model", &AdsUnitLoader::_model).Field("AdsIdsData", &AdsUnitLoader::AdsIdsData);
    r.Op("ReteriveAdIds", &AdsUnitLoader::ReteriveAdIds);
}

} // namespace cv
