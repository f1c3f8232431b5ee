/*
 * Converts the loaded world content into a CityLayout: each box and colour becomes vectors, each
 * road's marking text becomes a paint value, and every list keeps the content's order.
 */
#include "game/scenes/CityPlan.h"

namespace cv::gameplay {
namespace {

Vec3 V(const content::Float3& f) {
    return {f[0], f[1], f[2]};
}

CityBox B(const content::Box& b) {
    return {V(b.centre), V(b.size)};
}

// The loader allows "dashed", "solid" and "none".
LanePaint Paint(const std::string& marking) {
    if (marking == "solid") return LanePaint::Solid;
    if (marking == "none") return LanePaint::None;
    // "dashed" lands here, and so does any text the two tests above don't match.
    return LanePaint::Dashed;
}

} // namespace

CityLayout CityPlan::Of(const content::WorldContent& w) {
    CityLayout city;
    city.ground = {B(w.ground.box), V(w.ground.colour)};
    for (const auto& r : w.roads)
        city.roads.push_back({B(r.box), r.lanes, Paint(r.marking)});
    for (const auto& p : w.sidewalks)
        city.pavements.push_back({B(p.box), V(p.colour)});
    for (const auto& b : w.buildings)
        city.buildings.push_back({B(b.box), V(b.colour)});
    return city;
}

} // namespace cv::gameplay
