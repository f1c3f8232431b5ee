#pragma once
// What every ad unit does with its list of ad-unit ids. A load asks for the id at AdCount; a failed load
// moves on to the next id and loads again; after the last id the unit rests, idle, at the first one until it
// is asked again. A show starts a fresh round from the first id unless a load is under way. The units keep
// their own fields (AdUnitID, AdCount, AdLoading, AdView); these helpers work on any unit that has them.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "engine/core/Registry.h"
#include "game/ads/LifeToken.h"
#include "kits/adnetwork/LoadAdError.h"

namespace cv::adrotation {

// Marks the unit loading with AdCount on a real id; false, and nothing changed, when the unit has no id.
template <class Unit> bool Begin(Unit& unit) {
    if (unit.AdUnitID.empty()) return false;
    if (unit.AdCount < 0 || unit.AdCount >= int(unit.AdUnitID.size())) unit.AdCount = 0;
    unit.AdLoading = true;
    return true;
}

// Begin for a full-screen unit, which also lets go of the ad it held.
template <class Unit> bool BeginFullScreen(Unit& unit) {
    if (!Begin(unit)) return false;
    unit.AdView = nullptr;
    return true;
}

// The id the running load asks for (after Begin).
template <class Unit> const std::string& CurrentId(const Unit& unit) {
    return unit.AdUnitID[std::size_t(unit.AdCount)];
}

// After a failed load: true when the next id is being loaded; false when the round is over and the unit is
// idle at the first id again.
template <class Unit> bool TryNextId(Unit& unit) {
    if (unit.AdCount < int(unit.AdUnitID.size()) - 1) {
        ++unit.AdCount;
        unit.LoadAd();
        return true;
    }
    unit.AdLoading = false;
    unit.AdCount = 0;
    return false;
}

// After a show request: `reload` starts the round again from the first id, unless a load is under way.
template <class Unit, class Reload> void RestartAfterShow(Unit& unit, Reload reload) {
    if (unit.AdLoading) return;
    unit.AdCount = 0;
    reload();
}

template <class Unit> void RestartAfterShow(Unit& unit) {
    RestartAfterShow(unit, [&unit] { unit.LoadAd(); });
}

// Numbers a full-screen unit's loads: a result that comes back after a newer load began is stale, and one
// that comes back after the unit is gone is dropped by the unit's LifeToken.
class LoadSerial {
  public:
    // The callback for the load that starts now; it hands (ad, error) to `onResult` only while that load is
    // the newest.
    template <class Ad, class OnResult> auto Next(const LifeToken& life, OnResult onResult) {
        const std::uint64_t load = ++serial_;
        return life.Guard([this, load, onResult = std::move(onResult)](
                              std::shared_ptr<Ad> ad, std::optional<kits::LoadAdError> error) {
            if (load == serial_) onResult(std::move(ad), std::move(error));
        });
    }

  private:
    std::uint64_t serial_ = 0;
};

// The interstitial unit's log lines; the rewarded unit writes the same ones.
void LogInterstitialLoading(int adCount);
void LogInterstitialLoadFailed(int adCount, const std::optional<kits::LoadAdError>& error);

// The fields a full-screen unit shows the driver, in the order every unit lists them.
template <class Unit> void RegisterFullScreenFields(ClassBuilder<Unit>& r) {
    r.Getter("AdView", [](Unit& u) { return u.AdView ? Value(u.AdView->GetAdUnitId()) : Value(); });
    r.Field("AdUnitID", &Unit::AdUnitID).Field("AdCount", &Unit::AdCount);
    r.Field("AdLoading", &Unit::AdLoading);
}

} // namespace cv::adrotation
