/*
 * Checks mesh building, path queries and the mesh cache without agents or an engine. Geometry and
 * settings go into NavMesh::Build or BuildCached, the resulting mesh is handed to a NavSystem, and
 * paths or nearest points are asked of that system. The cache tests work in a temporary directory
 * that is removed at the end of their scope. The final test does the same with the game's own
 * level file and is skipped when that file is absent or has another layout.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshCache.h"
#include "engine/nav/NavSystem.h"
#include "tests/engine/nav/NavTestWorld.h"

using namespace cv;
using namespace cv::navtest;
namespace fs = std::filesystem;

namespace {

// Owns a directory of its own for one test. Two random numbers in the name keep parallel runs from
// sharing files.
struct TempDir {
    fs::path path;
    TempDir() {
        std::random_device rd;
        path = fs::temp_directory_path() / ("cv-navcache-" + std::to_string(rd()) + std::to_string(rd()));
        fs::create_directories(path);
    }
    ~TempDir() {
        // The error-code form does not throw; an exception leaving a destructor would end the
        // program.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

// Every segment of the path is sampled; none may cross a solid area.
void ExpectClearOfWall(const NavPath& p, float clearance) {
    // Starting at 1 means a path with fewer than two corners is passed over without a check. Each
    // segment gives 21 samples including both ends, so a 40 m leg is probed every 2 m.
    for (size_t i = 1; i < p.corners.size(); ++i)
        for (int k = 0; k <= 20; ++k) {
            Vec3 q = Lerp(p.corners[i - 1], p.corners[i], k / 20.0f);
            EXPECT_FALSE(InWall(q, clearance))
                << "segment " << i << " passes through the wall at " << q.x << "," << q.z;
        }
}

// Returns the system it was given, so a call can be chained. EXPECT is used because gtest's ASSERT
// works only in functions that return void.
NavSystem& Install(NavSystem& nav) {
    EXPECT_TRUE(nav.SetMesh(Mesh()));
    return nav;
}

} // namespace

TEST(NavMesh, PathGoesAroundTheWallAndKeepsTheAgentRadiusFromIt) {
    NavSystem nav;
    ASSERT_TRUE(Install(nav).Ready());
    NavPath p = nav.FindPath({0, 0, -20}, {0, 0, 20});
    ASSERT_TRUE(p.found);
    EXPECT_FALSE(p.partial);
    // A route round one end needs at least a start, a turning point and an end; two corners would
    // be a straight line through the wall. The length bound below is about 70 m, against 40 m for
    // that line.
    ASSERT_GE(p.corners.size(), 3u);
    EXPECT_LT(Flat(p.corners.front(), {0, 0, -20}), 0.3f);
    EXPECT_LT(Flat(p.corners.back(), {0, 0, 20}), 0.3f);
    // Around an end of the wall: at least the straight legs to (±30, ±1).
    EXPECT_GT(p.Length(), 2 * std::hypot(30.0f, 19.0f) - 1.0f);
    // The radius (0.6) less the outline's simplification (about a cell) at the wall's corner.
    ExpectClearOfWall(p, 0.25f);
    for (Vec3 c : p.corners)
        EXPECT_TRUE(Finite(c));
}

TEST(NavMesh, UnreachableGoalGivesPartialPathToTheNearestReachablePoint) {
    NavSystem nav;
    Install(nav);
    NavPath p = nav.FindPath({0, 0, 20}, kYardCentre);
    // A partial path still counts as found, so a caller has to look at both flags to know whether
    // the goal itself was reached.
    ASSERT_TRUE(p.found);
    EXPECT_TRUE(p.partial);
    Vec3 end = p.corners.back();
    // Just outside the yard's wall, no further than the wall plus the agent radius and a cell or two.
    float d = Flat(end, kYardCentre);
    EXPECT_GT(d, kYardOuterHalf);
    EXPECT_LT(d, kYardOuterHalf * std::sqrt(2.0f) + 1.2f);
}

TEST(NavMesh, NearestPointSnapsOutOfSolidsWithinTheSearchDistance) {
    NavSystem nav;
    Install(nav);
    Vec3 out;
    // Inside the pillar: the nearest walkable point is beyond its faces (3 m) plus the radius.
    ASSERT_TRUE(nav.NearestPoint(kPillarCentre + Vec3{0, 1, 0}, out));
    float d = Flat(out, kPillarCentre);
    // The radius is given a little slack for the size of the cells, and the upper bound is the
    // distance to the pillar's corner, about 4.24 m, plus 1.2 m.
    EXPECT_GT(d, 3.0f + 0.4f);
    EXPECT_LT(d, 3.0f * std::sqrt(2.0f) + 1.2f);
    EXPECT_NEAR(out.y, 0.0f, 0.3f);
    // Far off the plane: nothing within 5 m, found with a wider search.
    EXPECT_FALSE(nav.NearestPoint({200, 0, 0}, out, 5.0f));
    EXPECT_TRUE(nav.NearestPoint({200, 0, 0}, out, 500.0f));
    // The mesh ends near the edge of the plane at x = 50, drawn in by the agent radius. That is
    // about 150 m from the query, well within 500 and far outside 5.
    EXPECT_NEAR(out.x, 50.0f, 1.5f);
    EXPECT_FALSE(nav.NearestPoint({NAN, 0, 0}, out));
}

TEST(NavMesh, BadInputFailsWithAReasonInsteadOfCrashing) {
    struct Case {
        const char* name;
        NavGeometry g;
        NavBuildSettings s;
    };
    NavGeometry outOfRange;
    outOfRange.verts = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    // Index 7 with three vertices; it must be refused before anything reads through it.
    outOfRange.indices = {0, 1, 7};
    NavGeometry nan;
    nan.AddQuad({NAN, 0, 0}, 10, 10);
    NavGeometry wall; // only a vertical triangle: nothing walkable
    wall.AddTriangle({0, 0, 0}, {0, 3, 0}, {3, 0, 0});
    NavGeometry tiny;
    // The agent radius of 0.6 m is taken off from both sides, 1.2 m in all, so nothing of a 1 m
    // square is left.
    tiny.AddQuad({0, 0, 0}, 1, 1);
    NavBuildSettings badCell = Settings();
    badCell.cellSize = 0;
    NavBuildSettings huge = Settings();
    huge.cellSize = 0.05f; // 100 m / 0.05 = 2000 cells: fine; a 1 km plane is not
    NavGeometry wide;
    wide.AddQuad({0, 0, 0}, 1000, 1000);
    NavBuildSettings nanRadius = Settings();
    nanRadius.agentRadius = NAN;
    NavBuildSettings fatAgent = Settings();
    // 19 m at 0.05 m a cell is a radius of 380 cells. The same cell size is fine for this world,
    // so the radius is what must be refused.
    fatAgent.agentRadius = 19;
    fatAgent.cellSize = 0.05f;
    NavGeometry far;
    // These coordinates are finite, so a test for NaN or infinity lets them pass; it is the extent
    // between them that no grid can cover.
    far.AddQuad({1e30f, 0, 0}, 10, 10);
    far.AddQuad({-1e30f, 0, 0}, 10, 10);
    std::vector<Case> cases = {{"empty", NavGeometry{}, Settings()},
                               {"index out of range", outOfRange, Settings()},
                               {"nan vertex", nan, Settings()},
                               {"vertical only", wall, Settings()},
                               {"smaller than the agent", tiny, Settings()},
                               {"zero cell size", World(), badCell},
                               {"grid too large", wide, huge},
                               {"NaN radius", World(), nanRadius},
                               {"agent too large for the cells", World(), fatAgent},
                               {"absurd extent", far, Settings()}};
    NavGeometry buried = World();
    // Here the ground is valid and the solid covers it completely, so the build has to fail
    // because no walkable area remains.
    buried.AddObstacle({0, 0, 0}, {1e30f, 1e30f, 1e30f});
    cases.push_back({"everything inside one solid", buried, Settings()});
    for (auto& c : cases) {
        std::string err;
        // EXPECT lets the loop go on after a failure, so one run reports each bad case. Failure
        // means both a null mesh and a reason in err.
        EXPECT_EQ(NavMesh::Build(c.g, c.s, &err), nullptr) << c.name;
        EXPECT_FALSE(err.empty()) << c.name;
    }
    // A solid far outside the walkable area is simply clipped away.
    NavGeometry farSolid = World();
    farSolid.AddObstacle({1e30f, 0, -1e30f}, {5, 5, 5}, 30);
    EXPECT_NE(NavMesh::Build(farSolid, Settings()), nullptr);
    Log::Take();
}

TEST(NavMesh, HashChangesWithGeometryAndSettingsOnly) {
    NavGeometry a = World(), b = World();
    // Two separately built copies must hash alike, because the hash serves as the cache key from
    // one launch to the next.
    EXPECT_EQ(a.Hash(Settings()), b.Hash(Settings()));
    b.obstacles[0].centre.x += 0.5f;
    EXPECT_NE(a.Hash(Settings()), b.Hash(Settings()));
    NavBuildSettings s = Settings();
    s.agentRadius += 0.1f;
    EXPECT_NE(a.Hash(Settings()), a.Hash(s));
}

TEST(NavMeshCache, RoundTripLoadsTheSameTileAndRejectsDamagedFiles) {
    TempDir dir;
    NavGeometry g = World();
    bool cached = true;
    auto built = NavMesh::BuildCached(g, Settings(), dir.path.string(), {}, &cached);
    ASSERT_TRUE(built);
    EXPECT_FALSE(cached);
    NavMeshCache cache(dir.path.string());
    // BuildCached was given no key, so this shows that the file is named by the hash of geometry
    // and settings.
    const std::string file = cache.PathFor(g.Hash(Settings()));
    ASSERT_TRUE(fs::exists(file));

    auto loaded = NavMesh::BuildCached(g, Settings(), dir.path.string(), {}, &cached);
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(cached);
    ASSERT_EQ(loaded->TileDataSize(), built->TileDataSize());
    // The bytes are compared here because the meshes are moved into the two systems just below,
    // which leaves both pointers empty.
    EXPECT_TRUE(std::equal(built->TileData(), built->TileData() + built->TileDataSize(), loaded->TileData()));
    NavSystem a, b;
    a.SetMesh(std::move(built));
    b.SetMesh(std::move(loaded));
    NavPath pa = a.FindPath({0, 0, -20}, {0, 0, 20}), pb = b.FindPath({0, 0, -20}, {0, 0, 20});
    ASSERT_TRUE(pa.found && pb.found);
    // Exact equality is fair: both systems search identical tile data with the same query.
    EXPECT_EQ(pa.corners, pb.corners);

    // Damage: a flipped byte in the tile, then a cut-off file. Each is rebuilt and the file mended.
    auto damage = [&](bool truncate) {
        // The whole file is read and its stream closed before it is opened again for writing,
        // which empties it.
        std::string bytes;
        {
            std::ifstream in(file, std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), {});
        }
        if (truncate)
            bytes.resize(bytes.size() / 2);
        else
            bytes[bytes.size() - 10] ^= 0x5a;
        // The temporary stream closes at the end of the statement, so the damage is on disk before
        // the next load.
        std::ofstream(file, std::ios::binary | std::ios::trunc)
            .write(bytes.data(), std::streamsize(bytes.size()));
    };
    // The rebuild in the first pass writes a valid file again, so the second pass cuts a good file
    // in half and not one already damaged.
    for (bool truncate : {false, true}) {
        damage(truncate);
        auto again = NavMesh::BuildCached(g, Settings(), dir.path.string(), {}, &cached);
        ASSERT_TRUE(again) << truncate;
        EXPECT_FALSE(cached) << truncate;
        NavMesh::BuildCached(g, Settings(), dir.path.string(), {}, &cached);
        EXPECT_TRUE(cached) << "the rebuild wrote a valid file again";
    }

    // Another key (other settings) does not pick up this file; a file of another key is not taken either.
    NavBuildSettings wider = Settings();
    // The radius is part of the hash, so this build looks for a different file and finds none.
    wider.agentRadius = 1.0f;
    NavMesh::BuildCached(g, wider, dir.path.string(), {}, &cached);
    EXPECT_FALSE(cached);
    // The copied file is undamaged; it is refused because it was stored under another key than the
    // one its new path stands for.
    fs::copy_file(file, cache.PathFor("someotherkey"));
    EXPECT_FALSE(cache.Load("someotherkey").has_value());
    Log::Take();
}

TEST(NavMeshCache, UnwritableDirectoryStillGivesAMesh) {
    TempDir dir;
    // An ordinary file stands where a parent directory is needed, so creating the cache fails even
    // for a user whom permissions would not stop.
    fs::path blocker = dir.path / "file";
    std::ofstream(blocker) << "not a directory";
    bool cached = true;
    auto m = NavMesh::BuildCached(World(), Settings(), (blocker / "cache").string(), {}, &cached);
    EXPECT_TRUE(m);
    EXPECT_FALSE(cached);
    Log::Take();
}

// The real level geometry, when the content is there: ground, roads and pavements walkable, buildings solid.
TEST(NavMesh, WorldContentBuildsAndReachesEveryParkingSpot) {
    const fs::path worldFile = fs::path(CASHVAN_SOURCE_DIR) / "content" / "world.json";
    if (!fs::exists(worldFile)) GTEST_SKIP() << "no content/world.json yet";
    nlohmann::json w;
    try {
        // Parsing throws on malformed text, which skips the test instead of failing it, as a
        // layout mismatch does further down.
        w = nlohmann::json::parse(std::ifstream(worldFile));
    } catch (const std::exception& e) {
        GTEST_SKIP() << "world.json does not parse: " << e.what();
    }
    // at() throws on a missing element and get<float>() on one that is not a number, so the try
    // block below catches a changed layout.
    auto vec = [](const nlohmann::json& a) {
        return Vec3{a.at(0).get<float>(), a.at(1).get<float>(), a.at(2).get<float>()};
    };
    NavGeometry g;
    try {
        g.AddBoxTop(vec(w.at("ground").at("centre")), vec(w.at("ground").at("size")));
        // Roads, pavements and buildings are optional and default to an empty list; the ground is
        // read with at() and must exist.
        for (auto& r : w.value("roads", nlohmann::json::array()))
            g.AddBoxTop(vec(r.at("centre")), vec(r.at("size")));
        for (auto& r : w.value("sidewalks", nlohmann::json::array()))
            g.AddBoxTop(vec(r.at("centre")), vec(r.at("size")));
        for (auto& b : w.value("buildings", nlohmann::json::array()))
            g.AddObstacle(vec(b.at("centre")), vec(b.at("size")), b.value("yaw", 0.0f));
    } catch (const std::exception& e) {
        GTEST_SKIP() << "world.json has another layout: " << e.what();
    }
    NavBuildSettings s;
    s.agentRadius = 1.0f;
    s.cellSize = 0.5f;
    // The build time is recorded as a test property and not asserted on, so a slow machine does
    // not fail the test.
    auto t0 = std::chrono::steady_clock::now();
    NavSystem nav;
    ASSERT_TRUE(nav.SetMesh(NavMesh::Build(g, s)));
    auto ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    RecordProperty("build_ms", std::to_string(ms));

    // From here on a missing field is no longer caught: once the geometry has been read, an
    // incomplete spawn or level list fails the test.
    Vec3 spawn = vec(w.at("spawn").at("position")), onMesh;
    ASSERT_TRUE(nav.NearestPoint(spawn, onMesh, 1.5f)) << "spawn point is off the navmesh";
    int checked = 0;
    for (size_t li = 0; li < w.at("levels").size(); ++li) {
        for (auto& st : w.at("levels")[li].at("stages")) {
            Vec3 park = vec(st.at("park").at("position"));
            NavPath p = nav.FindPath(spawn, park);
            EXPECT_TRUE(p.found) << "level " << li << " " << st.value("name", "");
            EXPECT_FALSE(p.partial) << "level " << li << " " << st.value("name", "")
                                    << " parking spot unreachable";
            // back() on an empty list is undefined, so the end is compared only when a path was
            // found. It may lie up to 2 m from the parking position.
            if (p.found) {
                EXPECT_LT(Flat(p.corners.back(), park), 2.0f);
            }
            ++checked;
        }
    }
    // Without this, a file with no levels or stages would pass with nothing checked.
    EXPECT_GT(checked, 0);
    Log::Take();
}
