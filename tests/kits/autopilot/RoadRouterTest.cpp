#include <gtest/gtest.h>

#include <cmath>

#include "kits/autopilot/RoadRouter.h"

using namespace cv;

namespace {

// A town of n x n crossings 60 m apart (12 m squares) joined by 48 m road pieces, 12 m wide, as the game's
// world lays them out.
std::vector<RoadPiece> Grid(int n) {
    std::vector<RoadPiece> pieces;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            float x = 60.0f * i, z = 60.0f * j;
            pieces.push_back({{x, 0, z}, {12, 0.02f, 12}, true});
            if (i + 1 < n) pieces.push_back({{x + 30, 0, z}, {48, 0.02f, 12}, false});
            if (j + 1 < n) pieces.push_back({{x, 0, z + 30}, {12, 0.02f, 48}, false});
        }
    return pieces;
}

bool OnSomeRoad(const std::vector<RoadPiece>& pieces, Vec3 p) {
    for (const RoadPiece& r : pieces)
        if (std::fabs(p.x - r.centre.x) <= r.size.x * 0.5f + 0.01f &&
            std::fabs(p.z - r.centre.z) <= r.size.z * 0.5f + 0.01f)
            return true;
    return false;
}

float Length(const std::vector<Vec3>& route) {
    float l = 0;
    for (size_t i = 1; i < route.size(); ++i)
        l += Distance(route[i], route[i - 1]);
    return l;
}

// Degrees the heading turns from one leg of the route to the next.
std::vector<float> Turns(const std::vector<Vec3>& route) {
    std::vector<float> out;
    for (size_t i = 2; i < route.size(); ++i) {
        Vec3 a = (route[i - 1] - route[i - 2]).Normalized(), b = (route[i] - route[i - 1]).Normalized();
        out.push_back(std::atan2(Cross(a, b).y, Dot(a, b)) * kRad2Deg);
    }
    return out;
}

} // namespace

// Whatever the errand, a route starts where the van is, keeps to the roads, bends no more sharply than its
// arcs, and ends at the goal driving the goal's way.
TEST(RoadRouter, RoutesStayOnTheRoadsAndArriveFacingTheGoal) {
    const auto town = Grid(3);
    RoadRouter router(town);
    const float step = router.Settings().arcStepDeg;
    struct Case {
        const char* name;
        Vec3 from, forward, goal, heading;
        float minLength, maxLength;
    };
    const Case cases[] = {
        {"ahead on its own road", {64.2f, 0, 10}, {0, 0, 1}, {64.5f, 0, 40}, {0, 0, 1}, 29, 32},
        // Behind on its own road: round the block rather than turning round in the road.
        {"behind on its own road", {64.2f, 0, 40}, {0, 0, 1}, {64.5f, 0, 20}, {0, 0, 1}, 200, 300},
        {"on its road the other way", {64.2f, 0, 10}, {0, 0, 1}, {55.5f, 0, 30}, {0, 0, -1}, 80, 400},
        {"round a corner", {4.2f, 0, 20}, {0, 0, 1}, {90, 0, 55.5f}, {1, 0, 0}, 110, 135},
        {"starting on a crossing", {60, 0, 60}, {1, 0, 0}, {64.5f, 0, 100}, {0, 0, 1}, 35, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Vec3> route = router.Route(c.from, c.forward, c.goal, c.heading);
        ASSERT_GE(route.size(), 2u);
        EXPECT_EQ(route.front(), c.from);
        EXPECT_EQ(route.back(), c.goal);
        EXPECT_GT(Length(route), c.minLength);
        EXPECT_LT(Length(route), c.maxLength);
        for (Vec3 p : route)
            EXPECT_TRUE(OnSomeRoad(town, p)) << p.x << "," << p.z;
        for (float t : Turns(route))
            EXPECT_LE(std::fabs(t), step + 1.0f);
        Vec3 last = (route.back() - route[route.size() - 2]).Normalized();
        EXPECT_GT(Dot(last, c.heading), 0.99f);
    }
}

TEST(RoadRouter, KeepsToTheRightHandKerbLane) {
    const auto town = Grid(3);
    RoadRouter router(town);
    const float lane = router.Settings().laneOffset;
    // Out north, east along the top road and back south: every straight leg runs on the right of its road.
    std::vector<Vec3> route = router.Route({4.2f, 0, 10}, {0, 0, 1}, {124.5f, 0, 40}, {0, 0, -1});
    ASSERT_GE(route.size(), 3u);
    int checked = 0;
    for (size_t i = 1; i + 1 < route.size(); ++i) {
        Vec3 a = route[i], b = route[i + 1], d = (b - a).Normalized();
        if (Distance(a, b) < 20) continue; // arcs and the pull-in
        // The road's centre line is the nearest grid line across the direction of travel.
        Vec3 right{d.z, 0, -d.x};
        float across = Dot(a, right);
        float centre = std::round(across / 60.0f) * 60.0f;
        EXPECT_NEAR(across - centre, lane, 0.05f) << a.x << "," << a.z;
        ++checked;
    }
    EXPECT_GE(checked, 2);
}

TEST(RoadRouter, TurnsRoundOnlyWhereThereIsNoWayRound) {
    // One road between two crossings and nothing else: the goal behind can only be reached by turning round.
    std::vector<RoadPiece> lane = {{{0, 0, 0}, {12, 0.02f, 12}, true},
                                   {{0, 0, 30}, {12, 0.02f, 48}, false},
                                   {{0, 0, 60}, {12, 0.02f, 12}, true}};
    RoadRouter router(lane);
    std::vector<Vec3> route = router.Route({4.2f, 0, 40}, {0, 0, 1}, {4.5f, 0, 15}, {0, 0, 1});
    ASSERT_GE(route.size(), 3u);
    float turned = 0;
    for (float t : Turns(route))
        turned += t;
    EXPECT_GT(std::fabs(turned), 300.0f); // round and round again to face the goal's way
    EXPECT_LT(Length(route), 150.0f);
    for (Vec3 p : route)
        EXPECT_TRUE(OnSomeRoad(lane, p)) << p.x << "," << p.z;
}

TEST(RoadRouter, GivesNoRouteFromOrToFarOffTheRoads) {
    RoadRouter router(Grid(2));
    EXPECT_TRUE(router.Route({500, 0, 500}, {0, 0, 1}, {4.5f, 0, 30}, {0, 0, 1}).empty());
    EXPECT_TRUE(router.Route({4.2f, 0, 20}, {0, 0, 1}, {-300, 0, 30}, {0, 0, 1}).empty());
    EXPECT_TRUE(RoadRouter().Route({0, 0, 0}, {0, 0, 1}, {0, 0, 30}, {0, 0, 1}).empty());
}
