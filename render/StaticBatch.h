#pragma once
// The static city baked once into world-space triangles: a software rasteriser pays for every instance
// (its matrices, its own small draw), and the city is over a thousand small boxes that never move.
// The solid instances are grouped into square cells of the ground so that cells off screen are skipped,
// and within a cell by material, so that a material's visible cells go out in one call. Round shapes are
// baked twice, fine and coarse, and a cell far enough away that none of its round things would show their
// facets draws the coarse form. GL-free and header only (the unit tests link no render code): the
// renderer uploads what this builds.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "render/DrawLists.h"
#include "render/Mat4.h"
#include "render/Mesh.h"

namespace cv::render {

// Below these radii on screen (pixels), a sphere and a cylinder are drawn with fewer facets.
constexpr float kCoarseSpherePixels = 24;
constexpr float kCoarseCylinderPixels = 10;

struct Plane {
    float a, b, c, d;
    float Distance(Vec3 p) const { return a * p.x + b * p.y + c * p.z + d; }
};

// The six planes of a clip-space box, facing inward, from a view-projection matrix.
inline std::array<Plane, 6> FrustumPlanes(const Mat4& viewProj);
// Is the axis-aligned box lo..hi at least partly inside all the planes?
inline bool BoxInside(const std::array<Plane, 6>& planes, Vec3 lo, Vec3 hi);

// A vertex of the baked city: world position and normal, then what an instance carried.
struct BakedVertex {
    float px, py, pz;
    float nx, ny, nz;
    float r, g, b, a;
    float material, pulse, seed, pad;
};

struct IndexRange {
    uint32_t first = 0, count = 0; // in indices
};

class StaticBatch {
  public:
    static constexpr size_t kMaterials = size_t(Material::Marking) + 1;

    struct Cell {
        Vec3 lo{}, hi{}; // bounds of everything baked into the cell
        std::array<IndexRange, kMaterials> fine{}, coarse{};
        IndexRange shadowFine, shadowCoarse; // the shadow casters: all but the flat ground
        float sphereRadius = 0;              // largest sphere and cylinder radius with a coarse form
        float cylinderRadius = 0;
        size_t instances = 0;
    };
    // A cell to draw, as chosen for one view.
    struct CellDraw {
        size_t cell;
        bool coarse;
        float distance; // from the eye to the cell's bounds
    };
    struct Shapes {
        std::array<const MeshData*, kMeshCount> fine{}; // by MeshId
        const MeshData* sphereLow = nullptr;
        const MeshData* cylinderLow = nullptr;
    };

    // Can a world-space vertex stand for this instance? See-through things are sorted every frame, and the
    // pad and beam patterns read the unit shape's own coordinates, so those stay instanced.
    static bool Bakeable(const Instance& i, bool seeThrough);

    // Bakes what can be baked from `statics` into cells `cellSize` metres across; the rest goes to `rest`.
    void Build(const DrawLists& statics, const Shapes& shapes, float cellSize, DrawLists& rest);
    // The cells at least partly inside `planes` and nearer than `farCull` to `eye`, nearest first; coarse
    // where no round thing in the cell would cover the pixel radii above (`pixelsPerRadian` of the view).
    void Select(const std::array<Plane, 6>& planes, Vec3 eye, float pixelsPerRadian, float farCull,
                std::vector<CellDraw>& out) const;

    const std::vector<BakedVertex>& Vertices() const { return vertices_; }
    const std::vector<uint32_t>& Indices() const { return indices_; }
    const std::vector<Cell>& Cells() const { return cells_; }
    uint64_t SourceStamp() const { return stamp_; }
    bool Empty() const { return indices_.empty(); }

  private:
    std::vector<BakedVertex> vertices_;
    std::vector<uint32_t> indices_;
    std::vector<Cell> cells_;
    uint64_t stamp_ = 0;
};

namespace baking {

struct Item {
    MeshId mesh;
    const Instance* instance;
};

inline size_t MaterialOf(const Instance& i) {
    int m = int(i.material + 0.5f);
    return m >= 0 && size_t(m) < StaticBatch::kMaterials ? size_t(m) : 0;
}

// Flat ground things cast no shadow worth drawing (the same rule as for instanced casters).
inline bool FlatGround(size_t material) {
    auto m = Material(material);
    return m == Material::Asphalt || m == Material::Grass || m == Material::Marking ||
           m == Material::Pavement;
}

inline bool Round(MeshId m) {
    return m == MeshId::Sphere || m == MeshId::Cylinder;
}

class Baker {
  public:
    Baker(std::vector<BakedVertex>& vertices, StaticBatch::Cell& cell) : vertices_(vertices), cell_(cell) {}

    // Appends the shape's triangles in world space; their indices go to `to`.
    void Emit(const MeshData& mesh, const Instance& i, std::vector<uint32_t>& to) {
        const Mat4& m = i.model;
        // The normal matrix of rotation times scale, as the instanced vertex shader computes it.
        Vec3 c[3];
        for (int k = 0; k < 3; ++k) {
            Vec3 col = m.Column(k);
            c[k] = col * (1.0f / std::max(Dot(col, col), 1e-12f));
        }
        auto base = uint32_t(vertices_.size());
        for (const Vertex& v : mesh.vertices) {
            Vec3 p = m.Point({v.px, v.py, v.pz});
            Vec3 n = c[0] * v.nx + c[1] * v.ny + c[2] * v.nz;
            vertices_.push_back(
                {p.x, p.y, p.z, n.x, n.y, n.z, i.r, i.g, i.b, i.a, i.material, i.pulse, i.seed, i.pad});
            if (!grown_) cell_.lo = cell_.hi = p, grown_ = true;
            cell_.lo = {std::min(cell_.lo.x, p.x), std::min(cell_.lo.y, p.y), std::min(cell_.lo.z, p.z)};
            cell_.hi = {std::max(cell_.hi.x, p.x), std::max(cell_.hi.y, p.y), std::max(cell_.hi.z, p.z)};
        }
        for (unsigned idx : mesh.indices)
            to.push_back(base + idx);
    }

  private:
    std::vector<BakedVertex>& vertices_;
    StaticBatch::Cell& cell_;
    bool grown_ = false;
};

inline void Append(std::vector<uint32_t>& to, const std::vector<uint32_t>& from) {
    to.insert(to.end(), from.begin(), from.end());
}

} // namespace baking

inline std::array<Plane, 6> FrustumPlanes(const Mat4& m) {
    auto row = [&](int r) { return std::array<float, 4>{m(r, 0), m(r, 1), m(r, 2), m(r, 3)}; };
    auto r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    auto make = [](const std::array<float, 4>& a, const std::array<float, 4>& b, float s) {
        Plane q{a[0] + s * b[0], a[1] + s * b[1], a[2] + s * b[2], a[3] + s * b[3]};
        float len = std::sqrt(q.a * q.a + q.b * q.b + q.c * q.c);
        if (len > 0) q = {q.a / len, q.b / len, q.c / len, q.d / len};
        return q;
    };
    return {make(r3, r0, 1),  make(r3, r0, -1), make(r3, r1, 1),
            make(r3, r1, -1), make(r3, r2, 1),  make(r3, r2, -1)};
}

inline bool BoxInside(const std::array<Plane, 6>& planes, Vec3 lo, Vec3 hi) {
    for (const Plane& p : planes) {
        // The corner farthest along the plane's normal: if even that is behind it, all of the box is.
        Vec3 far{p.a >= 0 ? hi.x : lo.x, p.b >= 0 ? hi.y : lo.y, p.c >= 0 ? hi.z : lo.z};
        if (p.Distance(far) < 0) return false;
    }
    return true;
}

inline bool StaticBatch::Bakeable(const Instance& i, bool seeThrough) {
    if (seeThrough) return false;
    size_t m = baking::MaterialOf(i);
    return m != size_t(Material::Pad) && m != size_t(Material::Beam);
}

inline void StaticBatch::Build(const DrawLists& statics, const Shapes& shapes, float cellSize,
                               DrawLists& rest) {
    vertices_.clear();
    indices_.clear();
    cells_.clear();
    stamp_ = statics.Stamp();
    rest.Clear();

    std::map<std::pair<int, int>, std::vector<baking::Item>> byCell;
    for (size_t mesh = 0; mesh < kMeshCount; ++mesh) {
        for (const Instance& i : statics.opaque[mesh]) {
            if (!Bakeable(i, false) || !shapes.fine[mesh]) {
                rest.Add(MeshId(mesh), i, false);
                continue;
            }
            Vec3 c = i.model.Column(3);
            byCell[{int(std::floor(c.x / cellSize)), int(std::floor(c.z / cellSize))}].push_back(
                {MeshId(mesh), &i});
        }
        for (const Instance& i : statics.transparent[mesh])
            rest.Add(MeshId(mesh), i, true);
    }

    std::vector<uint32_t> fineRound, common, coarseRound, shadowFine, shadowCommon, shadowCoarse;
    for (const auto& [key, items] : byCell) {
        Cell cell;
        cell.instances = items.size();
        baking::Baker baker(vertices_, cell);
        shadowFine.clear(), shadowCommon.clear(), shadowCoarse.clear();
        for (size_t mat = 0; mat < kMaterials; ++mat) {
            fineRound.clear(), common.clear(), coarseRound.clear();
            for (const baking::Item& it : items) {
                const Instance& i = *it.instance;
                if (baking::MaterialOf(i) != mat) continue;
                const MeshData* low = it.mesh == MeshId::Sphere     ? shapes.sphereLow
                                      : it.mesh == MeshId::Cylinder ? shapes.cylinderLow
                                                                    : nullptr;
                if (!baking::Round(it.mesh) || !low) {
                    baker.Emit(*shapes.fine[size_t(it.mesh)], i, common);
                    continue;
                }
                baker.Emit(*shapes.fine[size_t(it.mesh)], i, fineRound);
                baker.Emit(*low, i, coarseRound);
                float x = i.model.Column(0).Length(), y = i.model.Column(1).Length(),
                      z = i.model.Column(2).Length();
                if (it.mesh == MeshId::Sphere)
                    cell.sphereRadius = std::max(cell.sphereRadius, 0.5f * std::max({x, y, z}));
                else
                    cell.cylinderRadius = std::max(cell.cylinderRadius, 0.5f * std::max(x, z));
            }
            // [fine round][the rest][coarse round]: either form of the cell's material is one run.
            auto start = uint32_t(indices_.size());
            cell.fine[mat] = {start, uint32_t(fineRound.size() + common.size())};
            cell.coarse[mat] = {start + uint32_t(fineRound.size()),
                                uint32_t(common.size() + coarseRound.size())};
            baking::Append(indices_, fineRound);
            baking::Append(indices_, common);
            baking::Append(indices_, coarseRound);
            if (!baking::FlatGround(mat)) {
                baking::Append(shadowFine, fineRound);
                baking::Append(shadowCommon, common);
                baking::Append(shadowCoarse, coarseRound);
            }
        }
        auto start = uint32_t(indices_.size());
        cell.shadowFine = {start, uint32_t(shadowFine.size() + shadowCommon.size())};
        cell.shadowCoarse = {start + uint32_t(shadowFine.size()),
                             uint32_t(shadowCommon.size() + shadowCoarse.size())};
        baking::Append(indices_, shadowFine);
        baking::Append(indices_, shadowCommon);
        baking::Append(indices_, shadowCoarse);
        cells_.push_back(cell);
    }
}

inline void StaticBatch::Select(const std::array<Plane, 6>& planes, Vec3 eye, float pixelsPerRadian,
                                float farCull, std::vector<CellDraw>& out) const {
    out.clear();
    for (size_t k = 0; k < cells_.size(); ++k) {
        const Cell& c = cells_[k];
        if (!BoxInside(planes, c.lo, c.hi)) continue;
        Vec3 nearest{std::clamp(eye.x, c.lo.x, c.hi.x), std::clamp(eye.y, c.lo.y, c.hi.y),
                     std::clamp(eye.z, c.lo.z, c.hi.z)};
        float d = (nearest - eye).Length();
        if (d > farCull) continue;
        // The nearest a round thing of the cell can be is the cell's own distance.
        float reach = std::max(d, 0.1f) / pixelsPerRadian;
        bool coarse =
            c.sphereRadius / reach < kCoarseSpherePixels && c.cylinderRadius / reach < kCoarseCylinderPixels;
        out.push_back({k, coarse, d});
    }
    std::sort(out.begin(), out.end(),
              [](const CellDraw& a, const CellDraw& b) { return a.distance < b.distance; });
}

} // namespace cv::render
