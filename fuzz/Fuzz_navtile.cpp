// Navmesh tile data as a cache file holds it, on arbitrary bytes: the data is refused, or it becomes a mesh
// on which Detour answers path and nearest-point queries across the tile without a fault. Detour trusts its
// input completely, so whatever the check lets through is queried here.
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "engine/core/Math.h"
#include "engine/nav/NavGeometry.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavSystem.h"

namespace {

cv::NavBuildSettings Settings() {
    cv::NavBuildSettings s;
    s.agentRadius = 0.6f;
    s.cellSize = 0.5f;
    return s;
}

// A small yard with a wall across it: the seed the run starts from (CASHVAN_FUZZ_WRITE_SEED=FILE writes it).
void WriteSeed(const char* file) {
    cv::NavGeometry g;
    g.AddQuad({0, 0, 0}, 24, 24);
    g.AddObstacle({0, 1.5f, 0}, {12, 3, 1});
    g.AddObstacle({6, 1.5f, 6}, {3, 3, 3});
    auto mesh = cv::NavMesh::Build(g, Settings());
    FILE* f = mesh ? std::fopen(file, "wbe") : nullptr;
    bool ok = f && std::fwrite(mesh->TileData(), 1, mesh->TileDataSize(), f) == mesh->TileDataSize();
    ok = f && std::fclose(f) == 0 && ok;
    std::exit(ok ? 0 : 1);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (const char* seed = std::getenv("CASHVAN_FUZZ_WRITE_SEED")) WriteSeed(seed);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto mesh = cv::NavMesh::FromTileData(data, size, Settings());
    if (!mesh) return 0;
    const cv::Vec3 lo = mesh->BoundsMin(), hi = mesh->BoundsMax();
    cv::NavSystem nav;
    if (!nav.SetMesh(std::move(mesh))) return 0;
    // Corner to corner, and through the middle, with points just outside the tile as well.
    const float ts[] = {-0.1f, 0.0f, 0.3f, 0.5f, 0.8f, 1.0f, 1.1f};
    for (float a : ts) {
        for (float b : {0.2f, 0.9f}) {
            cv::Vec3 from = cv::Lerp(lo, hi, a), to = cv::Lerp(lo, hi, b);
            cv::Vec3 out;
            nav.NearestPoint(from, out, 5.0f);
            nav.FindPath(from, to);
        }
    }
    return 0;
}
