// The navmesh cache is read from the player's data folder: its checksum catches accidents, not a file made
// on purpose. Tile data with a correct checksum but counts or indices that point outside it once crashed
// Detour at every launch. Each such file must be refused, deleted, rebuilt and logged once.
#include <gtest/gtest.h>

#include <DetourCommon.h>
#include <DetourNavMesh.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshCache.h"
#include "tests/engine/nav/NavTestWorld.h"

namespace cv {
namespace {

namespace fs = std::filesystem;
using navtest::Settings;
using navtest::World;
using Tile = std::vector<unsigned char>;

// Reads and writes the parts of a tile in place, at the offsets Detour lays them out.
struct TileView {
    // A reference, so edits land in the caller's vector, which must outlive the view. The offsets
    // below are worked out from the header on each call: after a change to its counts they point
    // somewhere else.
    Tile& bytes;
    dtMeshHeader Header() const {
        dtMeshHeader h;
        std::memcpy(&h, bytes.data(), sizeof h);
        return h;
    }
    void SetHeader(const dtMeshHeader& h) { std::memcpy(bytes.data(), &h, sizeof h); }
    // Sections follow one another, each padded to a multiple of four bytes: header, vertices,
    // polygons, links, detail meshes, detail vertices, detail triangles, bounding-volume tree.
    // Each offset function adds to the one before it.
    size_t VertsAt() const { return size_t(dtAlign4(sizeof(dtMeshHeader))); }
    // A vertex is three floats, so 100 vertices take 1200 bytes after the header.
    size_t PolysAt() const {
        return size_t(dtAlign4(sizeof(dtMeshHeader))) +
               size_t(dtAlign4(int(sizeof(float)) * 3 * Header().vertCount));
    }
    // The link section is skipped by maxLinkCount, the room reserved for links that Detour fills
    // in when the tile is added to a mesh.
    size_t DetailMeshesAt() const {
        dtMeshHeader h = Header();
        return PolysAt() + size_t(dtAlign4(int(sizeof(dtPoly)) * h.polyCount)) +
               size_t(dtAlign4(int(sizeof(dtLink)) * h.maxLinkCount));
    }
    // A detail triangle takes four bytes: three vertex indices and one byte of edge flags.
    size_t DetailTrisAt() const {
        dtMeshHeader h = Header();
        return DetailMeshesAt() + size_t(dtAlign4(int(sizeof(dtPolyDetail)) * h.detailMeshCount)) +
               size_t(dtAlign4(int(sizeof(float)) * 3 * h.detailVertCount));
    }
    size_t BvTreeAt() const { return DetailTrisAt() + size_t(dtAlign4(4 * Header().detailTriCount)); }
    // Copies the value out, changes it and copies it back, because a byte vector need not be
    // aligned for T. The caller must name T, which cannot be deduced from a lambda, and must keep
    // at + sizeof(T) inside the data.
    template <class T> void Edit(size_t at, const std::function<void(T&)>& change) {
        T v;
        std::memcpy(&v, bytes.data() + at, sizeof v);
        change(v);
        std::memcpy(bytes.data() + at, &v, sizeof v);
    }
    // The index is not checked against polyCount; the cases here use the first three polygons.
    void Poly(int i, const std::function<void(dtPoly&)>& change) {
        Edit<dtPoly>(PolysAt() + sizeof(dtPoly) * i, change);
    }
    void Header(const std::function<void(dtMeshHeader&)>& change) { Edit<dtMeshHeader>(0, change); }
};

class NavMeshCacheTamper : public ::testing::Test {
  protected:
    // Two random numbers in the name keep parallel runs apart. The tile's bytes are copied because
    // the mesh that owns them ends with this function. A bounding-volume tree must be present,
    // since two of the cases overwrite its first node.
    void SetUp() override {
        std::random_device rd;
        dir_ = fs::temp_directory_path() / ("cv-navtamper-" + std::to_string(rd()) + std::to_string(rd()));
        fs::create_directories(dir_);
        auto built = NavMesh::Build(World(), Settings());
        ASSERT_TRUE(built);
        good_.assign(built->TileData(), built->TileData() + built->TileDataSize());
        ASSERT_GT(TileView{good_}.Header().bvNodeCount, 0);
        Log::Take();
    }
    void TearDown() override {
        // With an error code remove_all does not throw, so a failed clean-up cannot fail the test.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    std::string Dir() const { return dir_.string(); }

    fs::path dir_;
    Tile good_;
    // A fixed key, used for storing and for loading, so that both reach the same file.
    const std::string key_ = "tamper-test";
};

// The cache lines of the log since the last take.
std::vector<std::string> CacheLines() {
    std::vector<std::string> out;
    // Taking the log also discards the lines that do not match, so a second call reports only what
    // was logged in between.
    for (const LogLine& l : Log::Take())
        if (l.text.find("Navmesh cache") != std::string::npos) out.push_back(l.text);
    return out;
}

// Each case damages one thing and names a piece of the message it must cause, so a tile refused
// for some other reason still fails the test.
TEST_F(NavMeshCacheTamper, TamperedTileIsRefusedDeletedRebuiltAndLoggedOnce) {
    struct Case {
        const char* name;
        std::function<void(TileView&)> tamper;
        const char* reason; // a piece of the logged explanation
    };
    // In a Detour tree node, i is a polygon index for a leaf, and a negative value is the number
    // of nodes to skip, negated. INT_MIN is a case of its own because its negation does not fit in
    // an int.
    const Case cases[] = {
        {"more polygons than the data holds",
         [](TileView& t) {
             t.Header([](dtMeshHeader& h) {
                 // The three counts rise together so that they still agree with one another; the
                 // refusal has to come from comparing them with the size of the data.
                 h.polyCount += 4000;
                 h.offMeshBase += 4000;
                 h.detailMeshCount += 4000;
             });
         },
         "the header's counts give"},
        {"negative vertex count", [](TileView& t) { t.Header([](dtMeshHeader& h) { h.vertCount = -5; }); },
         "a negative count"},
        {"no room for links, the size kept by more detail vertices",
         [](TileView& t) {
             static_assert(sizeof(dtLink) == 3 * sizeof(float), "a link and a detail vertex are as large");
             t.Header([](dtMeshHeader& h) {
                 // The order matters: the link count is added to the detail vertices before it is
                 // cleared. 500 links of 12 bytes become 500 vertices of 12 bytes, so the total
                 // size still matches and a size check alone would not notice.
                 h.detailVertCount += h.maxLinkCount;
                 h.maxLinkCount = 0;
             });
         },
         "no room for links"},
        {"polygon vertex beyond the vertices",
         [](TileView& t) { t.Poly(0, [](dtPoly& p) { p.verts[1] = 0xfff0; }); }, "names a vertex beyond"},
        {"neighbour beyond the polygons",
         [](TileView& t) { t.Poly(1, [](dtPoly& p) { p.neis[0] = 0x7000; }); }, "names a neighbour beyond"},
        {"polygon of 200 vertices", [](TileView& t) { t.Poly(2, [](dtPoly& p) { p.vertCount = 200; }); },
         "has 200 vertices"},
        {"ground polygon typed as an off-mesh link",
         [](TileView& t) { t.Poly(0, [](dtPoly& p) { p.setType(DT_POLYTYPE_OFFMESH_CONNECTION); }); },
         "out of place"},
        {"detail mesh far beyond the data",
         [](TileView& t) {
             // At four bytes a triangle this base is 2^32 bytes, which wraps to 0 in 32 bits, so
             // the range must be compared without that overflow.
             t.Edit<dtPolyDetail>(t.DetailMeshesAt(), [](dtPolyDetail& d) { d.triBase = 1u << 30; });
         },
         "reaches beyond"},
        {"detail mesh without triangles",
         [](TileView& t) {
             t.Edit<dtPolyDetail>(t.DetailMeshesAt(), [](dtPolyDetail& d) { d.triCount = 0; });
         },
         "has no triangles"},
        {"detail mesh without an edge on the polygon's boundary",
         [](TileView& t) {
             dtPolyDetail d{};
             std::memcpy(&d, t.bytes.data() + t.DetailMeshesAt(), sizeof d);
             // Clears the flag byte of each triangle in the first detail mesh and leaves its
             // vertex indices valid, so the missing boundary edge is the one thing wrong.
             for (unsigned i = 0; i < d.triCount; ++i)
                 t.bytes[t.DetailTrisAt() + (d.triBase + i) * 4 + 3] = 0;
         },
         "no edge on the polygon's boundary"},
        {"vertex far outside the tile",
         [](TileView& t) { t.Edit<float>(t.VertsAt(), [](float& x) { x = -2e8f; }); },
         "outside the tile's bounds"},
        {"bounding-volume leaf beyond the polygons",
         [](TileView& t) { t.Edit<dtBVNode>(t.BvTreeAt(), [](dtBVNode& n) { n.i = 1 << 20; }); },
         "points outside the tree"},
        {"bounding-volume skip of INT_MIN",
         [](TileView& t) { t.Edit<dtBVNode>(t.BvTreeAt(), [](dtBVNode& n) { n.i = INT_MIN; }); },
         "points outside the tree"},
        {"bounds that are not numbers",
         [](TileView& t) { t.Header([](dtMeshHeader& h) { h.bmax[0] = std::nanf(""); }); }, "not finite"},
        {"not a Detour tile", [](TileView& t) { t.Header([](dtMeshHeader& h) { h.magic = 0x12345678; }); },
         "not Detour"},
    };
    NavMeshCache cache(Dir());
    const std::string file = cache.PathFor(key_);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy, so that damage from one case does not carry over to the next.
        Tile bad = good_;
        TileView view{bad};
        c.tamper(view);
        // Stored through the cache itself, so the checksum is right: only the tile's own content is wrong.
        ASSERT_TRUE(cache.Store(key_, bad.data(), bad.size()));
        // The tile is first refused directly, without the cache, which shows that the check
        // belongs to loading tile data.
        EXPECT_FALSE(NavMesh::FromTileData(bad.data(), bad.size(), Settings()));

        // Starts as true, so the false expected below must have been written by the call.
        bool cached = true;
        auto mesh = NavMesh::BuildCached(World(), Settings(), Dir(), key_, &cached);
        ASSERT_TRUE(mesh);
        EXPECT_FALSE(cached);
        EXPECT_GT(mesh->PolyCount(), 0);
        auto lines = CacheLines();
        // The log was last taken before the direct attempt above, so that refusal must not add a
        // cache line of its own.
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(file), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find(c.reason), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find("deleted it and rebuilding"), std::string::npos) << lines[0];

        // The rebuild replaced the file: the next launch reads it and says nothing.
        auto again = NavMesh::BuildCached(World(), Settings(), Dir(), key_, &cached);
        ASSERT_TRUE(again);
        EXPECT_TRUE(cached);
        EXPECT_TRUE(CacheLines().empty());
    }
}

// A cache written by another build of the game may describe other geometry or another layout: rebuilt.
TEST_F(NavMeshCacheTamper, CacheOfAnotherBuildIsRebuilt) {
    NavMeshCache other(Dir(), "an older build");
    ASSERT_TRUE(other.Store(key_, good_.data(), good_.size()));
    // The file is valid for the build that wrote it, so the rejection on the next line comes from
    // the build name alone.
    EXPECT_TRUE(other.Load(key_).has_value());
    EXPECT_EQ(NavMeshCache(Dir()).Fetch(key_).status, NavMeshCache::Entry::Status::Rejected);

    bool cached = true;
    ASSERT_TRUE(NavMesh::BuildCached(World(), Settings(), Dir(), key_, &cached));
    EXPECT_FALSE(cached);
    auto lines = CacheLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("written by another version of the game"), std::string::npos) << lines[0];
    // Both builds use the same path for a key, so the rebuild has overwritten the older file.
    EXPECT_FALSE(other.Load(key_).has_value()) << "the file is this build's now";
    ASSERT_TRUE(NavMesh::BuildCached(World(), Settings(), Dir(), key_, &cached));
    EXPECT_TRUE(cached);
}

// Not a file at all, or one far too large to be a cache: refused without being read into memory.
TEST_F(NavMeshCacheTamper, SomethingElseAtTheCachePathIsNotRead) {
    NavMeshCache cache(Dir());
    const std::string path = cache.PathFor(key_);
    fs::create_directories(path);
    EXPECT_EQ(cache.Fetch(key_).status, NavMeshCache::Entry::Status::Rejected);
    // Removes the directory, which is empty, to free the path for the ordinary file created next.
    fs::remove(path);
    {
        // Opening for writing and closing at once leaves a file of zero bytes, too short to hold
        // even a header.
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fclose(f);
    }
    EXPECT_EQ(cache.Fetch(key_).status, NavMeshCache::Entry::Status::Rejected);
    fs::resize_file(path, std::uintmax_t(1) << 30); // sparse: no disk is used
    NavMeshCache::Entry e = cache.Fetch(key_);
    EXPECT_EQ(e.status, NavMeshCache::Entry::Status::Rejected);
    EXPECT_EQ(e.why, "not a cache file");
    // A key with no file is reported as Missing, not Rejected, so a first launch can be told from
    // a damaged cache.
    EXPECT_EQ(NavMeshCache(Dir()).Fetch("never-written").status, NavMeshCache::Entry::Status::Missing);
}

} // namespace
} // namespace cv
