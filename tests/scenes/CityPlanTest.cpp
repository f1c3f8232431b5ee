// The static city handed to the renderer and the minimap: every road, pavement and building of the world
// content, in place, with the lane paint its marking names.
#include "game/scenes/CityPlan.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace cv::gameplay {
namespace {

nlohmann::json ShippedWorld() {
    std::ifstream in(std::string(CASHVAN_SOURCE_DIR) + "/content/world.json");
    std::stringstream text;
    text << in.rdbuf();
    return nlohmann::json::parse(text.str());
}

Vec3 V(const content::Float3& f) {
    return {f[0], f[1], f[2]};
}

void ExpectBox(const CityBox& got, const content::Box& want) {
    EXPECT_EQ(got.centre, V(want.centre));
    EXPECT_EQ(got.size, V(want.size));
}

TEST(CityPlan, CarriesEveryPartOfTheWorldWithItsLanePaint) {
    nlohmann::json doc = ShippedWorld();
    // The shipped town has no solid lines: one road is given them here.
    auto& roads = doc["roads"];
    ASSERT_GE(roads.size(), 3u);
    roads[0]["marking"] = "solid";
    const content::WorldContent w = content::WorldContent::Parse(doc.dump(), "world.json");
    const CityLayout city = CityPlan::Of(w);

    ExpectBox(city.ground.box, w.ground.box);
    EXPECT_EQ(city.ground.colour, V(w.ground.colour));
    const std::map<std::string, LanePaint> paints = {
        {"dashed", LanePaint::Dashed}, {"solid", LanePaint::Solid}, {"none", LanePaint::None}};
    ASSERT_EQ(city.roads.size(), w.roads.size());
    std::map<LanePaint, int> seen;
    for (size_t i = 0; i < w.roads.size(); ++i) {
        SCOPED_TRACE("road " + std::to_string(i));
        ExpectBox(city.roads[i].box, w.roads[i].box);
        EXPECT_EQ(city.roads[i].lanes, w.roads[i].lanes);
        EXPECT_EQ(city.roads[i].paint, paints.at(w.roads[i].marking));
        ++seen[city.roads[i].paint];
    }
    EXPECT_EQ(seen.size(), 3u) << "every paint met at least once";
    ASSERT_EQ(city.pavements.size(), w.sidewalks.size());
    for (size_t i = 0; i < w.sidewalks.size(); ++i) {
        ExpectBox(city.pavements[i].box, w.sidewalks[i].box);
        EXPECT_EQ(city.pavements[i].colour, V(w.sidewalks[i].colour));
    }
    ASSERT_EQ(city.buildings.size(), w.buildings.size());
    for (size_t i = 0; i < w.buildings.size(); ++i) {
        ExpectBox(city.buildings[i].box, w.buildings[i].box);
        EXPECT_EQ(city.buildings[i].colour, V(w.buildings[i].colour));
    }
}

} // namespace
} // namespace cv::gameplay
