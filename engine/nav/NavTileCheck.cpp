#include "engine/nav/NavTileCheck.h"

#include <DetourNavMesh.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace cv {

namespace {

// The layout Detour's addTile expects: the header, then each array padded to four bytes, in this order.
struct Layout {
    std::uint64_t verts = 0, polys = 0, links = 0, detailMeshes = 0, detailVerts = 0, detailTris = 0,
                  bvTree = 0, offMeshCons = 0, end = 0;
};

std::uint64_t Align4(std::uint64_t n) {
    return (n + 3) & ~std::uint64_t(3);
}

Layout LayoutOf(const dtMeshHeader& h) {
    auto bytes = [](int count, std::size_t each) { return Align4(std::uint64_t(count) * each); };
    Layout l;
    l.verts = Align4(sizeof(dtMeshHeader));
    l.polys = l.verts + bytes(h.vertCount, sizeof(float) * 3);
    l.links = l.polys + bytes(h.polyCount, sizeof(dtPoly));
    l.detailMeshes = l.links + bytes(h.maxLinkCount, sizeof(dtLink));
    l.detailVerts = l.detailMeshes + bytes(h.detailMeshCount, sizeof(dtPolyDetail));
    l.detailTris = l.detailVerts + bytes(h.detailVertCount, sizeof(float) * 3);
    l.bvTree = l.detailTris + bytes(h.detailTriCount, 4);
    l.offMeshCons = l.bvTree + bytes(h.bvNodeCount, sizeof(dtBVNode));
    l.end = l.offMeshCons + bytes(h.offMeshConCount, sizeof(dtOffMeshConnection));
    return l;
}

// Copies out of the byte buffer, so that nothing depends on its alignment.
template <class T> std::vector<T> Array(const unsigned char* data, std::uint64_t at, int count) {
    std::vector<T> out(static_cast<std::size_t>(count));
    if (count > 0) std::memcpy(out.data(), data + at, sizeof(T) * out.size());
    return out;
}

bool Finite(const float* v, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        if (!std::isfinite(v[i])) return false;
    return true;
}

// Farther from the origin than any level: squared distances across such a tile would overflow a float.
constexpr float kFarthest = 1e6f;

bool Fail(std::string& why, std::string reason) {
    why = std::move(reason);
    return false;
}

} // namespace

bool NavTileCheck::Check(const unsigned char* data, std::size_t size, std::string& why) {
    if (!data || size < sizeof(dtMeshHeader)) return Fail(why, "shorter than a tile header");
    dtMeshHeader h;
    std::memcpy(&h, data, sizeof h);
    if (h.magic != DT_NAVMESH_MAGIC) return Fail(why, "not Detour tile data");
    if (h.version != DT_NAVMESH_VERSION) return Fail(why, "tile data of another Detour format version");
    if (h.x != 0 || h.y != 0 || h.layer != 0) return Fail(why, "not the single tile at the grid's origin");
    const int counts[] = {h.polyCount,       h.vertCount,       h.maxLinkCount,
                          h.detailMeshCount, h.detailVertCount, h.detailTriCount,
                          h.bvNodeCount,     h.offMeshConCount, h.offMeshBase};
    for (int c : counts)
        if (c < 0) return Fail(why, "a negative count in the tile header");
    // Polygon indices are 16-bit in the links and the vertex indices of a polygon.
    if (h.polyCount < 1 || h.polyCount > 0xffff || h.vertCount > 0xffff)
        return Fail(why, "a polygon or vertex count a tile cannot hold");
    // Detour writes the last link's successor when it takes the tile.
    if (h.maxLinkCount < 1) return Fail(why, "no room for links");
    if (std::uint64_t(h.offMeshBase) + std::uint64_t(h.offMeshConCount) != std::uint64_t(h.polyCount))
        return Fail(why, "off-mesh connections do not follow the ground polygons");
    if (h.detailMeshCount != h.offMeshBase) return Fail(why, "not one detail mesh per ground polygon");
    const Layout at = LayoutOf(h);
    if (at.end != size)
        return Fail(why, "the header's counts give " + std::to_string(at.end) + " bytes, the data has " +
                             std::to_string(size));

    const float* bounds[] = {h.bmin, h.bmax};
    const float scalars[] = {h.walkableHeight, h.walkableRadius, h.walkableClimb, h.bvQuantFactor};
    if (!Finite(bounds[0], 3) || !Finite(bounds[1], 3) || !Finite(scalars, 4))
        return Fail(why, "a header number that is not finite");
    // Detour divides by the tile's width and depth, and squares distances across it.
    if (!(h.bmin[0] < h.bmax[0]) || !(h.bmin[2] < h.bmax[2]) || h.bmin[1] > h.bmax[1])
        return Fail(why, "tile bounds without extent");
    for (int k = 0; k < 3; ++k)
        if (std::fabs(h.bmin[k]) > kFarthest || std::fabs(h.bmax[k]) > kFarthest)
            return Fail(why, "tile bounds beyond " + std::to_string(int(kFarthest)) + " m");
    if (!(h.bvQuantFactor > 0)) return Fail(why, "a bounding-volume scale of 0 or less");

    // Every vertex inside the tile's bounds (with a margin for the detail mesh's sampled heights): a distance
    // that overflows to infinity leaves Detour's nearest-edge search without an edge.
    const auto verts = Array<float>(data, at.verts, h.vertCount * 3);
    const auto detailVerts = Array<float>(data, at.detailVerts, h.detailVertCount * 3);
    for (const auto* list : {&verts, &detailVerts}) {
        for (std::size_t v = 0; v < list->size(); v += 3) {
            for (int k = 0; k < 3; ++k) {
                const float c = (*list)[v + std::size_t(k)];
                const float margin = 1 + 0.01f * (h.bmax[k] - h.bmin[k]);
                if (!(c >= h.bmin[k] - margin && c <= h.bmax[k] + margin))
                    return Fail(why, "a vertex outside the tile's bounds");
            }
        }
    }

    const auto polys = Array<dtPoly>(data, at.polys, h.polyCount);
    const auto details = Array<dtPolyDetail>(data, at.detailMeshes, h.detailMeshCount);
    const auto tris = Array<unsigned char>(data, at.detailTris, h.detailTriCount * 4);
    for (int i = 0; i < h.polyCount; ++i) {
        const dtPoly& p = polys[static_cast<std::size_t>(i)];
        const std::string which = "polygon " + std::to_string(i);
        const bool offMesh = p.getType() == DT_POLYTYPE_OFFMESH_CONNECTION;
        if (p.getType() > DT_POLYTYPE_OFFMESH_CONNECTION) return Fail(why, which + " is of an unknown type");
        if (offMesh != (i >= h.offMeshBase)) return Fail(why, which + " is out of place for its type");
        if (offMesh ? p.vertCount != 2 : (p.vertCount < 3 || p.vertCount > DT_VERTS_PER_POLYGON))
            return Fail(why, which + " has " + std::to_string(p.vertCount) + " vertices");
        for (int j = 0; j < p.vertCount; ++j) {
            if (p.verts[j] >= h.vertCount) return Fail(why, which + " names a vertex beyond the tile's");
            const unsigned short nei = p.neis[j];
            if (nei != 0 && !(nei & DT_EXT_LINK) && nei - 1 >= h.polyCount)
                return Fail(why, which + " names a neighbour beyond the tile's polygons");
        }
        if (offMesh) continue;
        const dtPolyDetail& d = details[static_cast<std::size_t>(i)];
        // Detour's nearest point on a polygon needs at least one of its triangles.
        if (d.triCount == 0) return Fail(why, "the detail mesh of " + which + " has no triangles");
        if (std::uint64_t(d.vertBase) + d.vertCount > std::uint64_t(h.detailVertCount) ||
            std::uint64_t(d.triBase) + d.triCount > std::uint64_t(h.detailTriCount))
            return Fail(why, "the detail mesh of " + which + " reaches beyond the tile's data");
        bool boundary = false;
        for (unsigned t = 0; t < d.triCount; ++t) {
            const unsigned char* tri = &tris[(std::size_t(d.triBase) + t) * 4];
            for (int k = 0; k < 3; ++k) {
                if (tri[k] >= p.vertCount + d.vertCount)
                    return Fail(why, "a detail triangle of " + which + " names a vertex it does not have");
                boundary = boundary || (dtGetDetailTriEdgeFlags(tri[3], k) & DT_DETAIL_EDGE_BOUNDARY);
            }
        }
        // The nearest point on a polygon from outside it is sought on these edges only.
        if (!boundary)
            return Fail(why, "the detail mesh of " + which + " has no edge on the polygon's boundary");
    }

    const auto nodes = Array<dtBVNode>(data, at.bvTree, h.bvNodeCount);
    for (int n = 0; n < h.bvNodeCount; ++n) {
        const int i = nodes[static_cast<std::size_t>(n)].i;
        // A leaf names a polygon; any other node says how many nodes to skip, never past the end.
        const bool ok = i >= 0 ? i < h.polyCount : (i != INT32_MIN && -std::int64_t(i) <= h.bvNodeCount - n);
        if (!ok) return Fail(why, "bounding-volume node " + std::to_string(n) + " points outside the tree");
    }

    const auto cons = Array<dtOffMeshConnection>(data, at.offMeshCons, h.offMeshConCount);
    for (int c = 0; c < h.offMeshConCount; ++c) {
        const dtOffMeshConnection& con = cons[static_cast<std::size_t>(c)];
        if (con.poly != h.offMeshBase + c || !Finite(con.pos, 6) || !std::isfinite(con.rad) || con.rad < 0)
            return Fail(why, "off-mesh connection " + std::to_string(c) + " is malformed");
    }
    return true;
}

} // namespace cv
