// The way to the goal in play: the arrow over the van or the character points at the spot of the phase
// (parking, errand, return), the HUD label gives the distance to it, and both go when there is nothing to
// head for.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/Math.h"
#include "tests/mission/MissionSession.h"

using cv::testing::MissionSession;
using nlohmann::json;

namespace {

const std::string kArrow = "/GoalArrow";
const std::string kLabel = "/GameplayCanvas/Distance";

cv::Vec3 Pos(MissionSession& d, const std::string& path) {
    json p = d("get " + path + ".position");
    return {p[0].get<float>(), p[1].get<float>(), p[2].get<float>()};
}

// The arrow shown over `carrier`, pointing at `spot` on the ground plane, with the distance on the label.
void ExpectPointsAt(MissionSession& d, const std::string& carrier, const std::string& spot, float lift) {
    ASSERT_TRUE(d.Active(kArrow + "/Arrow"));
    ASSERT_TRUE(d.Active(kLabel));
    EXPECT_EQ(d("get GoalArrow.target.name"), d("get " + spot + ".name"));
    cv::Vec3 from = Pos(d, carrier), to = Pos(d, spot), at = Pos(d, kArrow);
    EXPECT_NEAR(at.x, from.x, 1e-3);
    EXPECT_NEAR(at.z, from.z, 1e-3);
    EXPECT_NEAR(at.y, from.y + lift, 1e-3);
    cv::Vec3 way{to.x - from.x, 0, to.z - from.z};
    float metres = way.Length();
    float heading = d("get " + kArrow + ".euler")[1].get<float>() * cv::kDeg2Rad;
    cv::Vec3 facing{std::sin(heading), 0, std::cos(heading)};
    EXPECT_GT(cv::Dot(facing, way / metres), 0.999f);
    EXPECT_EQ(d("get " + kLabel + ".child[0].Text.text"), std::to_string(long(std::lround(metres))) + " m");
}

TEST(GoalArrow, PointsAtEachSpotOfTheStageInTurnAndGoesWithTheLevel) {
    MissionSession d;
    d.Open(0);
    d.CloseDialog();
    const float vanLift = d("get GoalArrow.vanHeight").get<float>();
    const float walkerLift = d("get GoalArrow.characterHeight").get<float>();
    EXPECT_GT(vanLift, 3.0f) << "over the roof";

    for (int s = 0; s < d.StageCount(); ++s) {
        SCOPED_TRACE("stage " + std::to_string(s));
        ExpectPointsAt(d, "GamePlay.Van", d.ParkSpot(s), vanLift);
        // Driven half way there, the label counts down.
        json from = d("get GamePlay.Van.position"), to = d("get " + d.ParkSpot(s) + ".position");
        json half = {(from[0].get<float>() + to[0].get<float>()) / 2, 0.3,
                     (from[2].get<float>() + to[2].get<float>()) / 2};
        d("set GamePlay.Van.position " + half.dump());
        d("frames 2");
        ExpectPointsAt(d, "GamePlay.Van", d.ParkSpot(s), vanLift);

        d.Park(s);
        ExpectPointsAt(d, "GamePlay.Third_person", d.ErrandSpot(s), walkerLift);
        d.CharacterTo(d.ErrandSpot(s));
        d("frames 2");
        d.CloseDialog();
        // Walked a few metres off, toward the van again.
        cv::Vec3 at = Pos(d, "GamePlay.Third_person");
        d("set GamePlay.Third_person.position " + json::array({at.x + 3, at.y, at.z}).dump());
        d("frames 2");
        ExpectPointsAt(d, "GamePlay.Third_person", d.ReturnSpot(s), walkerLift);
        d.CharacterTo(d.ReturnSpot(s));
        d("frames 2");
    }
    ASSERT_TRUE(d.ScreenShown(3));
    EXPECT_FALSE(d.Active(kArrow + "/Arrow"));
    EXPECT_FALSE(d.Active(kLabel));
    EXPECT_TRUE(d("get GoalArrow.target").is_null());
}

TEST(GoalArrow, ShowsNothingInTheShootingMode) {
    MissionSession d;
    d.Open(6);
    d.CloseDialog();
    EXPECT_TRUE(d.Active(kArrow + "/Arrow"));
    d("call UIManager.ActivateShootingControls");
    d("frames 1");
    EXPECT_FALSE(d.Active(kArrow + "/Arrow"));
    EXPECT_FALSE(d.Active(kLabel));
    d("call UIManager.ActivateCarControls");
    d("frames 1");
    EXPECT_TRUE(d.Active(kArrow + "/Arrow"));
}

} // namespace
