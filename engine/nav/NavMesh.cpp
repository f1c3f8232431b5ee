/*
 * Turns walkable triangles and solid boxes into a single-tile Detour navmesh, or restores one from
 * stored tile bytes. Build voxelises the triangles, carves the boxes out, shrinks the area by the
 * agent's radius and traces what is left into polygons for Detour. BuildCached tries the cache
 * first, and falls back to Build when the entry is absent or unusable, storing the new tile's
 * bytes under the same key. The resulting object owns the Detour mesh, which in turn owns its tile
 * bytes, so the accessors at the end only lend or copy out of that tile.
 */
#include "engine/nav/NavMesh.h"

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "engine/core/Log.h"
#include "engine/nav/NavMeshCache.h"
#include "engine/nav/NavTileCheck.h"

namespace cv {

namespace {
// At the default 0.3 m cell this allows a side of 1228.8 m.
constexpr int kMaxGrid = 4096; // cells along one side of the single tile
// Detour's standard query filter passes a polygon only if it shares a flag bit with the filter, so
// a polygon left at 0 cannot be used.
constexpr unsigned short kWalkFlag = 1;

// Recast objects must go back through their own free functions. One overload per type lets a
// single deleter serve them, and lets Build return early at any stage without leaking.
struct RcFree {
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
    void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
    void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
    void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};
template <class T> using RcPtr = std::unique_ptr<T, RcFree>;

bool Finite(Vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Solid columns for a box: every cell whose centre lies in the (possibly turned) footprint gets a
// non-walkable span over the box's height, which merges with or roofs over the ground beneath it.
void AddObstacle(rcContext& ctx, rcHeightfield& hf, const NavBox& b, int mergeThr) {
    const float cs = hf.cs, ch = hf.ch;
    // Sizes are taken as magnitudes, so a negative extent describes the same box as a positive
    // one.
    const float hx = std::fabs(b.size.x) * 0.5f, hz = std::fabs(b.size.z) * 0.5f;
    const float yaw = b.yawDeg * kDeg2Rad;
    const float c = std::cos(yaw), s = std::sin(yaw);
    // Footprint's bounding rectangle in world x/z.
    const float ex = std::fabs(c) * hx + std::fabs(s) * hz;
    const float ez = std::fabs(s) * hx + std::fabs(c) * hz;
    // Clamped as floats first: a box far outside the field must not overflow the conversion.
    auto cell = [](float v, int lo, int hi) { return static_cast<int>(std::clamp(v, float(lo), float(hi))); };
    // Picks the cells whose centres, at (i + 0.5) * cs, lie between the edges. With 0.3 m cells
    // and edges at 1.0 and 2.0 m from the field's corner, 2.83 rounds up to 3 (centre 1.05) and
    // 6.17 down to 6 (centre 1.95). The uneven clamp limits leave the first index above the last
    // for a box wholly outside, so the loops do nothing.
    int x0 = cell(std::ceil((b.centre.x - ex - hf.bmin[0]) / cs - 0.5f), 0, hf.width);
    int x1 = cell(std::floor((b.centre.x + ex - hf.bmin[0]) / cs - 0.5f), -1, hf.width - 1);
    int z0 = cell(std::ceil((b.centre.z - ez - hf.bmin[2]) / cs - 0.5f), 0, hf.height);
    int z1 = cell(std::floor((b.centre.z + ez - hf.bmin[2]) / cs - 0.5f), -1, hf.height - 1);
    float y0 = (b.centre.y - std::fabs(b.size.y) * 0.5f - hf.bmin[1]) / ch;
    float y1 = (b.centre.y + std::fabs(b.size.y) * 0.5f - hf.bmin[1]) / ch;
    // A box that ends at or below the field's floor would otherwise be clamped up into its lowest
    // voxel.
    if (y1 <= 0) return;
    int smin = cell(std::floor(y0), 0, RC_SPAN_MAX_HEIGHT - 1);
    // At least one voxel thick, so a flat box still blocks: heights 2.0 to 2.0 give the span 2 to
    // 3. The lower end stops one short of the limit to leave room for this.
    int smax = std::max(cell(std::ceil(y1), 0, RC_SPAN_MAX_HEIGHT), smin + 1);
    for (int z = z0; z <= z1; ++z) {
        for (int x = x0; x <= x1; ++x) {
            float px = hf.bmin[0] + (x + 0.5f) * cs - b.centre.x;
            float pz = hf.bmin[2] + (z + 0.5f) * cs - b.centre.z;
            // Into the box's own frame (a positive yaw turns +Z toward +X).
            float lx = c * px - s * pz;
            float lz = s * px + c * pz;
            // The bounding rectangle of a turned box also covers corners outside the footprint;
            // those cells are passed over here.
            if (std::fabs(lx) > hx || std::fabs(lz) > hz) continue;
            // When spans merge and their tops differ by no more than mergeThr, Recast keeps the
            // higher area id, so a box barely above walkable ground leaves it walkable.
            rcAddSpan(&ctx, hf, x, z, static_cast<unsigned short>(smin), static_cast<unsigned short>(smax),
                      RC_NULL_AREA, mergeThr);
        }
    }
}

// Logs the reason even when the caller passed no error string, and returns null so that a failing
// stage can leave Build in one statement.
std::unique_ptr<NavMesh> Fail(std::string* error, const std::string& why) {
    if (error) *error = why;
    Log::Error("Navmesh build failed: " + why);
    return nullptr;
}
} // namespace

NavMesh::~NavMesh() {
    // Also releases the tile bytes, since the mesh was initialised with DT_TILE_FREE_DATA.
    if (mesh_) dtFreeNavMesh(mesh_);
}

// The caller keeps its buffer; the mesh works on a private copy. The settings are stored as given,
// not read from the tile, so they must be the ones the tile was built with.
std::unique_ptr<NavMesh> NavMesh::FromTileData(const unsigned char* data, size_t size,
                                               const NavBuildSettings& settings, std::string* why) {
    std::string reason;
    // Detour takes the size as an int, so that limit is tested first. An oversized buffer never
    // reaches the check, which leaves reason empty and selects the fallback text.
    if (size > static_cast<size_t>(std::numeric_limits<int>::max()) ||
        !NavTileCheck::Check(data, size, reason)) {
        if (why) *why = reason.empty() ? std::string("larger than a tile can be") : reason;
        return nullptr;
    }
    // Must come from dtAlloc, because Detour releases tile data with its own dtFree.
    auto* copy = static_cast<unsigned char*>(dtAlloc(size, DT_ALLOC_PERM));
    if (!copy) return nullptr;
    std::memcpy(copy, data, size);
    dtNavMesh* nav = dtAllocNavMesh();
    if (!nav) {
        dtFree(copy);
        return nullptr;
    }
    // On success the mesh owns the copy; on failure it never took it.
    if (dtStatusFailed(nav->init(copy, static_cast<int>(size), DT_TILE_FREE_DATA))) {
        dtFreeNavMesh(nav);
        dtFree(copy);
        if (why) *why = "Detour refused the tile";
        return nullptr;
    }
    std::unique_ptr<NavMesh> m(new NavMesh());
    m->mesh_ = nav;
    m->settings_ = settings;
    return m;
}

// Runs the Recast stages in a fixed order, each working on the result of the one before. Input is
// validated first, since the later code indexes the vertices and converts sizes to ints without
// further tests.
std::unique_ptr<NavMesh> NavMesh::Build(const NavGeometry& g, const NavBuildSettings& s, std::string* error) {
    auto t0 = std::chrono::steady_clock::now();
    auto within = [](float v, float lo, float hi) { return v >= lo && v <= hi; }; // false for NaN
    if (!within(s.cellSize, 0.05f, 5) || !within(s.cellHeight, 0.01f, 5) ||
        !within(s.agentHeight, 0.1f, 50) || !within(s.agentRadius, 0, 20) || !within(s.agentClimb, 0, 20) ||
        !within(s.maxSlopeDeg, 1, 89) || !within(s.minRegionArea, 0, 1e6f))
        return Fail(error, "invalid build settings");
    if (s.agentRadius / s.cellSize > 250 || s.agentHeight / s.cellHeight > 250 ||
        s.agentClimb / s.cellHeight > 250)
        return Fail(error, "agent too large for the cell size");
    if (g.Empty() || g.indices.size() % 3 != 0) return Fail(error, "no walkable triangles");
    const int nv = static_cast<int>(g.verts.size());
    // Must precede the bounds loop, which uses these indices unchecked.
    for (int i : g.indices)
        if (i < 0 || i >= nv) return Fail(error, "triangle index out of range");
    // Covers vertices no triangle uses as well, because the whole list is handed to Recast.
    for (Vec3 v : g.verts)
        if (!Finite(v)) return Fail(error, "a vertex is not a finite number");

    float bmin[3] = {std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                     std::numeric_limits<float>::max()};
    float bmax[3] = {-bmin[0], -bmin[1], -bmin[2]};
    // Goes through the indices, so a stray unused vertex does not stretch the grid.
    for (int i : g.indices) {
        const Vec3& v = g.verts[static_cast<size_t>(i)];
        bmin[0] = std::min(bmin[0], v.x), bmin[1] = std::min(bmin[1], v.y), bmin[2] = std::min(bmin[2], v.z);
        bmax[0] = std::max(bmax[0], v.x), bmax[1] = std::max(bmax[1], v.y), bmax[2] = std::max(bmax[2], v.z);
    }
    // Boxes raise the ceiling of the field but never widen it: whatever lies beyond the ground in
    // x or z has nothing to carve.
    float top = bmax[1];
    for (const NavBox& b : g.obstacles)
        if (Finite(b.centre) && Finite(b.size)) top = std::max(top, b.centre.y + std::fabs(b.size.y) * 0.5f);
    // One voxel of margin below, and room for an agent to stand on the highest surface above. Flat
    // ground at y = 0 with the default settings and no boxes gives -0.2 to 2.2, or 12 voxels.
    bmin[1] -= s.cellHeight;
    bmax[1] = top + s.agentHeight + s.cellHeight;

    rcConfig cfg;
    std::memset(&cfg, 0, sizeof cfg);
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.maxSlopeDeg;
    // Height and radius round up and climb rounds down, so voxel rounding does not let an agent
    // through where it would not fit. Recast requires a height of at least 3 voxels.
    cfg.walkableHeight = std::max(3, static_cast<int>(std::ceil(s.agentHeight / s.cellHeight)));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agentClimb / s.cellHeight));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / s.cellSize));
    cfg.maxEdgeLen = static_cast<int>(12.0f / s.cellSize);
    cfg.maxSimplificationError = 1.3f;
    // Recast counts regions in cells, not square metres: 4 square metres at 0.3 m cells is 4 /
    // 0.09, cut to 44. Regions below the merge size, 177 cells here, are joined to neighbours
    // where possible.
    cfg.minRegionArea = static_cast<int>(std::max(0.0f, s.minRegionArea) / (s.cellSize * s.cellSize));
    cfg.mergeRegionArea = static_cast<int>(16.0f / (s.cellSize * s.cellSize));
    // Six is the most vertices Detour accepts per polygon.
    cfg.maxVertsPerPoly = 6;
    cfg.detailSampleDist = s.cellSize * 6.0f;
    cfg.detailSampleMaxError = s.cellHeight;
    rcVcopy(cfg.bmin, bmin);
    rcVcopy(cfg.bmax, bmax);
    // Compared as floats before rcCalcGridSize converts to int, so a huge extent is refused rather
    // than overflowing.
    if ((bmax[0] - bmin[0]) / cfg.cs > kMaxGrid || (bmax[2] - bmin[2]) / cfg.cs > kMaxGrid)
        return Fail(error, "area too large for one tile at this cell size");
    if ((bmax[1] - bmin[1]) / cfg.ch > RC_SPAN_MAX_HEIGHT)
        return Fail(error, "geometry too tall for the cell height");
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    // The grid size is rounded, so ground narrower than half a cell comes out as 0 cells wide.
    if (cfg.width < 1 || cfg.height < 1) return Fail(error, "walkable geometry has no extent");

    rcContext ctx(false);
    RcPtr<rcHeightfield> solid(rcAllocHeightfield());
    if (!solid ||
        !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
        return Fail(error, "out of memory (heightfield)");

    // Walkable when the slope is gentle, whichever way the triangle winds.
    const int nt = static_cast<int>(g.indices.size() / 3);
    // Steep triangles keep the null area but are still rasterised, so they stand as obstacles
    // instead of vanishing.
    std::vector<unsigned char> areas(static_cast<size_t>(nt), RC_NULL_AREA);
    const float minNormalY = std::cos(cfg.walkableSlopeAngle * kDeg2Rad);
    for (int t = 0; t < nt; ++t) {
        Vec3 a = g.verts[static_cast<size_t>(g.indices[3 * t])];
        Vec3 b = g.verts[static_cast<size_t>(g.indices[3 * t + 1])];
        Vec3 c = g.verts[static_cast<size_t>(g.indices[3 * t + 2])];
        Vec3 n = Cross(b - a, c - a).Normalized();
        // The normal's y is the cosine of the slope. At a 45 degree limit the threshold is about
        // 0.707: flat ground (1.0) passes, a 60 degree slope (0.5) does not.
        if (std::fabs(n.y) > minNormalY) areas[static_cast<size_t>(t)] = RC_WALKABLE_AREA;
    }
    std::vector<float> flat(static_cast<size_t>(nv) * 3);
    for (int i = 0; i < nv; ++i) {
        flat[3 * i] = g.verts[static_cast<size_t>(i)].x;
        flat[3 * i + 1] = g.verts[static_cast<size_t>(i)].y;
        flat[3 * i + 2] = g.verts[static_cast<size_t>(i)].z;
    }
    if (!rcRasterizeTriangles(&ctx, flat.data(), nv, g.indices.data(), areas.data(), nt, *solid,
                              cfg.walkableClimb))
        return Fail(error, "rasterisation failed");
    // Boxes go in after the ground they merge with and before the filters, which must see them to
    // judge headroom and ledges.
    for (const NavBox& b : g.obstacles)
        if (Finite(b.centre) && Finite(b.size)) AddObstacle(ctx, *solid, b, cfg.walkableClimb);

    // The ledge filter has to follow this one, which could otherwise mark spans walkable again
    // that the ledge filter had rejected.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

    RcPtr<rcCompactHeightfield> chf(rcAllocCompactHeightfield());
    if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf))
        return Fail(error, "out of memory (compact heightfield)");
    // The compact field holds its own data, so the voxel spans can be released before the later
    // stages allocate more.
    solid.reset();
    // Pulls the area back from walls and edges by the agent's radius, so that the agent's centre
    // may use the mesh right up to its border.
    if (cfg.walkableRadius > 0 && !rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf))
        return Fail(error, "erosion failed");
    // rcBuildRegions grows its regions from these distances, so this has to run first. The 0 below
    // is the border size: a lone tile has no neighbours to overlap.
    if (!rcBuildDistanceField(&ctx, *chf)) return Fail(error, "distance field failed");
    if (!rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea))
        return Fail(error, "regions failed");

    RcPtr<rcContourSet> cset(rcAllocContourSet());
    if (!cset || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset))
        return Fail(error, "contours failed");
    RcPtr<rcPolyMesh> pmesh(rcAllocPolyMesh());
    if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh))
        return Fail(error, "polygons failed");
    // Recast reports success even with nothing left to cover, so the empty result is caught here.
    if (pmesh->npolys == 0) return Fail(error, "no walkable area left (agent too large for the geometry?)");
    RcPtr<rcPolyMeshDetail> dmesh(rcAllocPolyMeshDetail());
    if (!dmesh ||
        !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh))
        return Fail(error, "detail mesh failed");
    // Detour indexes vertices with 16 bits and refuses a tile this large; testing here gives a
    // clearer message.
    if (pmesh->nverts >= 0xffff) return Fail(error, "too many vertices for one tile");

    // Recast leaves the flags at 0, which would hide the polygons from queries.
    for (int i = 0; i < pmesh->npolys; ++i)
        pmesh->flags[i] = pmesh->areas[i] == RC_WALKABLE_AREA ? kWalkFlag : 0;

    dtNavMeshCreateParams p;
    // Zeroed fields mean no off-mesh links and tile position 0, 0. The pointers set below are
    // borrowed from pmesh and dmesh, which must live until dtCreateNavMeshData has copied them.
    std::memset(&p, 0, sizeof p);
    p.verts = pmesh->verts;
    p.vertCount = pmesh->nverts;
    p.polys = pmesh->polys;
    p.polyAreas = pmesh->areas;
    p.polyFlags = pmesh->flags;
    p.polyCount = pmesh->npolys;
    p.nvp = pmesh->nvp;
    p.detailMeshes = dmesh->meshes;
    p.detailVerts = dmesh->verts;
    p.detailVertsCount = dmesh->nverts;
    p.detailTris = dmesh->tris;
    p.detailTriCount = dmesh->ntris;
    // These three are in metres, unlike the voxel counts in cfg.
    p.walkableHeight = s.agentHeight;
    p.walkableRadius = s.agentRadius;
    p.walkableClimb = s.agentClimb;
    rcVcopy(p.bmin, pmesh->bmin);
    rcVcopy(p.bmax, pmesh->bmax);
    p.cs = cfg.cs;
    p.ch = cfg.ch;
    p.buildBvTree = true;
    unsigned char* data = nullptr;
    int dataSize = 0;
    if (!dtCreateNavMeshData(&p, &data, &dataSize)) return Fail(error, "Detour tile data failed");

    dtNavMesh* nav = dtAllocNavMesh();
    // The mesh takes over data only when init succeeds, so on failure both are freed separately.
    if (!nav || dtStatusFailed(nav->init(data, dataSize, DT_TILE_FREE_DATA))) {
        if (nav) dtFreeNavMesh(nav);
        dtFree(data);
        return Fail(error, "Detour navmesh init failed");
    }
    std::unique_ptr<NavMesh> m(new NavMesh());
    m->mesh_ = nav;
    m->settings_ = s;
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    Log::Infof("Navmesh built: {} polygons, {}x{} cells, {:.0f} ms", pmesh->npolys, cfg.width, cfg.height,
               ms);
    return m;
}

// A non-empty key replaces the content hash and is not compared with the geometry, so a caller
// supplying one must change it whenever the geometry or settings change.
std::unique_ptr<NavMesh> NavMesh::BuildCached(const NavGeometry& g, const NavBuildSettings& s,
                                              const std::string& cacheDir, const std::string& key,
                                              bool* loadedFromCache, std::string* error) {
    if (loadedFromCache) *loadedFromCache = false;
    // An empty directory turns caching off.
    if (cacheDir.empty()) return Build(g, s, error);
    const std::string k = key.empty() ? g.Hash(s) : key;
    NavMeshCache cache(cacheDir);
    NavMeshCache::Entry entry = cache.Fetch(k);
    std::string why = entry.why;
    if (entry.status == NavMeshCache::Entry::Status::Ok) {
        if (auto m = FromTileData(entry.data.data(), entry.data.size(), s, &why)) {
            if (loadedFromCache) *loadedFromCache = true;
            return m;
        }
        why = "no valid tile: " + why;
    }
    // A missing entry is the normal first run and passes quietly; an entry that was found but
    // could not be used is reported and removed.
    if (entry.status != NavMeshCache::Entry::Status::Missing) {
        // Gone before the rebuild, so that a rebuild that cannot be stored does not leave it to the next
        // start.
        cache.Remove(k);
        Log::Error("Navmesh cache " + cache.PathFor(k) + " was not used (" + why +
                   "); deleted it and rebuilding");
    }
    auto m = Build(g, s, error);
    // A failed build stores nothing.
    if (m) cache.Store(k, m->TileData(), m->TileDataSize());
    return m;
}

// The pointer is lent and lasts as long as this object. These are the bytes FromTileData accepts,
// which is what lets the cache restore them.
const unsigned char* NavMesh::TileData() const {
    // The const pointer matters: Detour's non-const getTile overload is private.
    const dtNavMesh* nav = mesh_;
    const dtMeshTile* t = nav ? nav->getTile(0) : nullptr;
    return t ? t->data : nullptr;
}

size_t NavMesh::TileDataSize() const {
    const dtNavMesh* nav = mesh_;
    const dtMeshTile* t = nav ? nav->getTile(0) : nullptr;
    // Tests data as TileData does, so a null pointer goes with size 0.
    return t && t->data ? static_cast<size_t>(t->dataSize) : 0;
}

int NavMesh::PolyCount() const {
    const dtNavMesh* nav = mesh_;
    const dtMeshTile* t = nav ? nav->getTile(0) : nullptr;
    return t && t->header ? t->header->polyCount : 0;
}

// For a mesh from Build, y lies one voxel below the lowest ground. Without a tile the result is a
// default Vec3.
Vec3 NavMesh::BoundsMin() const {
    const dtNavMesh* nav = mesh_;
    const dtMeshTile* t = nav ? nav->getTile(0) : nullptr;
    return t && t->header ? Vec3{t->header->bmin[0], t->header->bmin[1], t->header->bmin[2]} : Vec3{};
}

// The y value lies above the highest surface, because Build adds headroom for the agent.
Vec3 NavMesh::BoundsMax() const {
    const dtNavMesh* nav = mesh_;
    const dtMeshTile* t = nav ? nav->getTile(0) : nullptr;
    return t && t->header ? Vec3{t->header->bmax[0], t->header->bmax[1], t->header->bmax[2]} : Vec3{};
}

} // namespace cv
