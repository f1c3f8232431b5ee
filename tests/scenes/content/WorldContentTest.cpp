// The real world file: it loads, and the placements the levels rely on hold for every level.
#include "game/scenes/content/WorldContent.h"
#include "game/scenes/content/ContentError.h"
#include "game/scenes/content/ContentHash.h"
#include "game/scenes/content/JsonCheck.h"
#include "game/scenes/content/WorldGeometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace cv::content {
namespace {

using G = WorldGeometry;

const std::string kWorldPath = std::string(CASHVAN_SOURCE_DIR) + "/content/world.json";

const WorldContent& World() {
    static const WorldContent w = WorldContent::Load(kWorldPath);
    return w;
}

std::string Where(std::size_t level, std::size_t stage) {
    return "level " + std::to_string(level) + " stage " + std::to_string(stage);
}

TEST(WorldContent, RealFileLoadsWithTheSceneLayout) {
    const WorldContent& w = World();
    ASSERT_EQ(w.levels.size(), 10u);
    ASSERT_EQ(w.vehicles.size(), 2u);
    ASSERT_EQ(w.instructions.size(), 2u);
    EXPECT_EQ(w.sourceName, kWorldPath);
    EXPECT_EQ(w.ObjectiveTexts().size(), 10u);
    // A small city, not a test stub.
    EXPECT_GE(w.buildings.size(), 60u);
    EXPECT_GE(w.roads.size(), 30u);
    EXPECT_FALSE(w.traffic.empty());

    for (std::size_t l = 0; l < w.levels.size(); ++l) {
        const Level& level = w.levels[l];
        SCOPED_TRACE("level " + std::to_string(l));
        EXPECT_GE(level.stages.size(), 2u);
        EXPECT_LE(level.stages.size(), 4u);
        for (const Stage& s : level.stages) {
            EXPECT_EQ(s.park.tag, "park");
            EXPECT_TRUE(s.errand.tag == "pick" || s.errand.tag == "drop");
            EXPECT_EQ(s.returnSpot.tag, "ride");
        }
        if (level.gunfight) {
            ASSERT_TRUE(level.gang.has_value());
            ASSERT_EQ(level.gang->gangsters.size(), 2u);
        }
        if (level.gang) {
            EXPECT_EQ(level.gang->zoneTag, "gang");
            ASSERT_FALSE(level.gang->gangsters.empty());
            EXPECT_EQ(level.gang->gangsters[0].tag, "gang");
            if (level.gang->gangsters.size() > 1) {
                EXPECT_EQ(level.gang->gangsters[1].tag, "gang2");
            }
        }
    }
    // Level 7 has gangsters without the gunfight: its warning must lead somewhere.
    EXPECT_TRUE(w.levels[7].gang.has_value());

    for (const TrafficPath& t : w.traffic) {
        for (const TrafficCar& c : t.cars)
            EXPECT_EQ(c.tag, "traffic");
    }
}

TEST(WorldContent, VehiclesCarryTheTaggedChildrenAndDriveLikeAVan) {
    for (std::size_t v = 0; v < World().vehicles.size(); ++v) {
        const Vehicle& veh = World().vehicles[v];
        SCOPED_TRACE(veh.name);
        std::multiset<std::string> tags;
        for (const auto& c : veh.children)
            tags.insert(c.tag);
        EXPECT_EQ(tags.count("FrontCam"), 1u);
        EXPECT_EQ(tags.count("SideCam"), 1u);
        EXPECT_EQ(tags.count("audio"), 1u);
        EXPECT_EQ(tags.count("nuk 01 "), 1u) << "the blast tag keeps its trailing blank";
        EXPECT_EQ(tags.count("nuk 02"), 1u);
        auto audio =
            std::find_if(veh.children.begin(), veh.children.end(), [](auto& c) { return c.tag == "audio"; });
        ASSERT_GE(audio->children.size(), 2u);
        EXPECT_FALSE(audio->children[1].clip.empty());

        // Turning circle from the wheelbase and the steering lock: about 12 m across.
        float front = -1e9f, rear = 1e9f;
        for (const auto& wh : veh.wheels) {
            if (wh.front)
                front = std::max(front, wh.position[2]);
            else
                rear = std::min(rear, wh.position[2]);
        }
        float wheelbase = front - rear;
        float circle = 2 * wheelbase / std::sin(veh.drive.maxSteerDeg * 3.14159265f / 180);
        EXPECT_GT(circle, 10.0f);
        EXPECT_LT(circle, 15.0f);
        EXPECT_NEAR(veh.drive.maxSpeedKmh, 60, 10);
        // The gunman's mount is above the roof; the brake light at the back.
        EXPECT_GT(veh.aimMount[1], veh.body.centre[1] + veh.body.size[1] * 0.5f);
        EXPECT_LT(veh.brakeLight.centre[2], 0) << "brake light at the rear";
    }
}

// Stage spots: on the right surface, clear of buildings and of every gang zone, near their van.
TEST(WorldContent, StageSpotsAreReachableOnFootAndOutsideGangZones) {
    const WorldContent& w = World();
    for (std::size_t l = 0; l < w.levels.size(); ++l) {
        for (std::size_t s = 0; s < w.levels[l].stages.size(); ++s) {
            const Stage& st = w.levels[l].stages[s];
            SCOPED_TRACE(Where(l, s));
            const Box park = G::ParkingBox(st.park);
            const Box errand = G::TriggerBox(st.errand);
            const Box ret = G::TriggerBox(st.returnSpot);
            for (const Level& other : w.levels) {
                if (!other.gang) continue;
                EXPECT_FALSE(G::Overlap(park, other.gang->zone));
                EXPECT_FALSE(G::Overlap(errand, other.gang->zone));
                EXPECT_FALSE(G::Overlap(ret, other.gang->zone));
                EXPECT_FALSE(G::Contains(other.gang->zone, st.start));
            }
            const float toErrand = G::DistanceXZ(st.park.position, st.errand.position);
            EXPECT_GE(toErrand, 10.0f);
            EXPECT_LE(toErrand, 25.0f);
            EXPECT_LE(G::DistanceXZ(st.park.position, st.start), 25.0f);
            EXPECT_LE(G::DistanceXZ(st.park.position, st.returnSpot.position), 25.0f);
            // The character needs to walk somewhere: the return spot is not on top of the errand.
            EXPECT_GE(G::DistanceXZ(st.errand.position, st.returnSpot.position), 5.0f);
            // A straight walk from the start to the errand and back to the return spot.
            for (std::size_t b = 0; b < w.buildings.size(); ++b) {
                EXPECT_FALSE(G::SegmentHitsXZ(w.buildings[b].box, st.start, st.errand.position))
                    << "building " << b;
                EXPECT_FALSE(G::SegmentHitsXZ(w.buildings[b].box, st.errand.position, st.returnSpot.position))
                    << "building " << b;
                EXPECT_FALSE(G::OverlapXZ(w.buildings[b].box, park)) << "building " << b;
            }
            // The start point is beside the van, not under it.
            EXPECT_FALSE(G::ContainsXZ(park, st.start[0], st.start[2]));
        }
    }
}

// Two stages of one level never share a parking spot, and the spawn point is in none of them.
TEST(WorldContent, ParkingSpotsAreDistinctAndAwayFromTheSpawn) {
    const WorldContent& w = World();
    for (std::size_t l = 0; l < w.levels.size(); ++l) {
        const auto& stages = w.levels[l].stages;
        for (std::size_t a = 0; a < stages.size(); ++a) {
            const Box pa = G::ParkingBox(stages[a].park);
            EXPECT_FALSE(G::ContainsXZ(pa, w.spawn.position[0], w.spawn.position[2])) << Where(l, a);
            for (std::size_t b = a + 1; b < stages.size(); ++b) {
                EXPECT_FALSE(G::OverlapXZ(pa, G::ParkingBox(stages[b].park))) << Where(l, a) << " and " << b;
            }
        }
    }
}

TEST(WorldContent, GangZonesLieOnTheRoadToALaterStage) {
    const WorldContent& w = World();
    int withGang = 0;
    for (std::size_t l = 0; l < w.levels.size(); ++l) {
        const Level& level = w.levels[l];
        if (!level.gang) continue;
        ++withGang;
        SCOPED_TRACE("level " + std::to_string(l));
        const Box& zone = level.gang->zone;
        // Spans the whole road, so a van on that street cannot slip past it.
        EXPECT_GE(std::max(zone.size[0], zone.size[2]), 12.0f);
        float nearest = 1e9f;
        for (std::size_t s = 1; s < level.stages.size(); ++s) {
            const Float3 p = level.stages[s].park.position;
            bool sameStreet = std::fabs(p[0] - zone.centre[0]) < 7 || std::fabs(p[2] - zone.centre[2]) < 7;
            if (sameStreet) nearest = std::min(nearest, G::DistanceXZ(p, zone.centre));
        }
        EXPECT_LE(nearest, 30.0f) << "no stage 1+ parking spot down the street from the gang zone";
        for (const Gangster& g : level.gang->gangsters) {
            EXPECT_LE(G::DistanceXZ(g.position, zone.centre), 40.0f) << g.name << " waits far from its zone";
        }
    }
    EXPECT_GE(withGang, 7);
}

// Every level fits its allowance with room to spare, at a cautious city pace.
TEST(WorldContent, LevelsFitTheirTimeAllowance) {
    const WorldContent& w = World();
    ASSERT_EQ(w.timeAllowances.size(), 11u);
    constexpr float kCitySpeed = 6.0f;       // m/s over a grid route with turns and traffic
    constexpr float kDetour = 1.3f;          // grid route against the straight Manhattan distance
    constexpr float kOnFootSpeed = 2.0f;     // m/s
    constexpr float kPerStage = 2.0f + 8.0f; // park bar and a dialog
    for (std::size_t l = 0; l < w.levels.size(); ++l) {
        SCOPED_TRACE("level " + std::to_string(l));
        Float3 from = w.spawn.position;
        float seconds = 0;
        for (std::size_t s = 0; s < w.levels[l].stages.size(); ++s) {
            const Stage& st = w.levels[l].stages[s];
            const float drive = G::ManhattanXZ(from, st.park.position);
            if (s == 0) {
                EXPECT_GE(drive, 40.0f) << "the first spot should need some driving";
            } else {
                EXPECT_GE(drive, 60.0f) << Where(l, s);
            }
            EXPECT_LE(drive, 300.0f) << Where(l, s);
            const float walk = G::DistanceXZ(st.start, st.errand.position) +
                               G::DistanceXZ(st.errand.position, st.returnSpot.position);
            seconds += drive * kDetour / kCitySpeed + walk / kOnFootSpeed + kPerStage;
            from = st.park.position;
        }
        EXPECT_LT(seconds, 0.7f * static_cast<float>(w.timeAllowances[l])) << "estimated " << seconds << " s";
    }
}

// Cars only stop for one another through their stop zones; loops that never come near each other and
// cars that keep their distance on a loop cannot lock up.
TEST(WorldContent, TrafficLoopsCannotGridlock) {
    const WorldContent& w = World();
    auto pointSegment = [](Float3 p, Float3 a, Float3 b) {
        float dx = b[0] - a[0], dz = b[2] - a[2];
        float len2 = dx * dx + dz * dz;
        float t = len2 > 0 ? std::clamp(((p[0] - a[0]) * dx + (p[2] - a[2]) * dz) / len2, 0.0f, 1.0f) : 0.0f;
        return std::hypot(p[0] - (a[0] + t * dx), p[2] - (a[2] + t * dz));
    };
    for (std::size_t i = 0; i < w.traffic.size(); ++i) {
        const TrafficPath& path = w.traffic[i];
        const float loop = G::LoopLength(path.points);
        std::vector<float> offsets;
        for (const TrafficCar& c : path.cars) {
            EXPECT_FLOAT_EQ(c.speed, path.cars[0].speed) << path.name << ": one speed per loop";
            offsets.push_back(c.offset);
            // The stop zone is wide enough for the lane and starts ahead of the bumper.
            EXPECT_GT(c.stopZone.centre[2] - c.stopZone.size[2] * 0.5f, c.size[2] * 0.5f);
        }
        std::sort(offsets.begin(), offsets.end());
        for (std::size_t k = 0; k < offsets.size(); ++k) {
            float gap = (k + 1 < offsets.size() ? offsets[k + 1] : offsets[0] + loop) - offsets[k];
            EXPECT_GT(gap, 15.0f) << path.name << " car " << k;
        }
        for (std::size_t j = i + 1; j < w.traffic.size(); ++j) {
            const auto& other = w.traffic[j].points;
            float closest = 1e9f;
            for (std::size_t a = 0; a < path.points.size(); ++a) {
                Float3 p0 = path.points[a], p1 = path.points[(a + 1) % path.points.size()];
                float len = G::DistanceXZ(p0, p1);
                for (float s = 0; s <= len; s += 0.5f) {
                    Float3 p{p0[0] + (p1[0] - p0[0]) * s / len, 0, p0[2] + (p1[2] - p0[2]) * s / len};
                    for (std::size_t b = 0; b < other.size(); ++b) {
                        closest = std::min(closest, pointSegment(p, other[b], other[(b + 1) % other.size()]));
                    }
                }
            }
            EXPECT_GE(closest, 3.5f) << path.name << " and " << w.traffic[j].name;
        }
    }
}

TEST(WorldContent, HashIsFnv1aOfTheFileBytes) {
    EXPECT_EQ(Fnv1a64(""), 0xcbf29ce484222325ull);
    EXPECT_EQ(Fnv1a64("a"), 0xaf63dc4c8601ec8cull);
    EXPECT_EQ(Fnv1a64("foobar"), 0x85944171f73967e8ull);

    const std::string text = JsonCheck::ReadFile(kWorldPath);
    EXPECT_EQ(World().hash, Fnv1a64(text));
    // Any edit, even one that changes no value, gives a new key.
    EXPECT_NE(WorldContent::Parse(text + "\n", "edited").hash, World().hash);
}

TEST(WorldContent, MissingFileNamesThePath) {
    try {
        WorldContent::Load("/nonexistent/cashvan/world.json");
        FAIL() << "expected a ContentError";
    } catch (const ContentError& e) {
        EXPECT_EQ(e.File(), "/nonexistent/cashvan/world.json");
        EXPECT_NE(std::string(e.what()).find("cannot open"), std::string::npos) << e.what();
    }
}

} // namespace
} // namespace cv::content
