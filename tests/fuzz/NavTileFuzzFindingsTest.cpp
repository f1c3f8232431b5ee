// Tile data the navtile fuzzer found that passed the tile check and then crashed Detour in a query. Each such
// input stays in the fuzz corpus and must now be refused before Detour sees it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/nav/NavMesh.h"

namespace cv {
namespace {

std::vector<unsigned char> Bytes(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Detour's nearest point on a polygon, from outside it, is sought on the edges its detail mesh marks as the
// polygon's boundary; with none (a detail mesh without triangles, or without boundary flags) or only edges
// at an infinite distance (a vertex 2e8 m away), it read through a null pointer.
TEST(NavTileFuzzFindings, TilesThatCrashedAQueryAreRefused) {
    const std::string dir = std::string(CASHVAN_SOURCE_DIR) + "/fuzz/corpus/navtile/";
    struct Case {
        const char* file;
        const char* reason;
    } cases[] = {
        {"detail-mesh-without-triangles.tile", "a vertex outside the tile's bounds"},
        {"detail-mesh-without-boundary-edges.tile",
         "the detail mesh of polygon 3 has no edge on the polygon's boundary"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::vector<unsigned char> data = Bytes(dir + c.file);
        ASSERT_FALSE(data.empty());
        std::string why;
        EXPECT_EQ(NavMesh::FromTileData(data.data(), data.size(), NavBuildSettings{}, &why), nullptr);
        EXPECT_EQ(why, c.reason);
    }
}

} // namespace
} // namespace cv
