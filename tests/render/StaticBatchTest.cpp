// The static city baked into world-space cells: what the instanced path would have drawn, the same in
// world space, found again per cell and material, and culled or coarsened per view.
#include <gtest/gtest.h>

#include <cmath>

#include "render/StaticBatch.h"

using namespace cv;
using namespace cv::render;

namespace {

// Two faces of a unit box and a slanted one cutting a corner: under non-uniform scale only a slanted
// normal tells the inverse transpose from the model matrix itself.
MeshData BoxFaces() {
    MeshData m;
    const float h = 0.5f, d = 0.70710678f;
    m.vertices = {{h, -h, -h, 1, 0, 0}, {h, h, -h, 1, 0, 0}, {h, h, h, 1, 0, 0}, {h, -h, h, 1, 0, 0},
                  {-h, h, -h, 0, 1, 0}, {-h, h, h, 0, 1, 0}, {h, h, h, 0, 1, 0}, {h, h, -h, 0, 1, 0}};
    for (Vec3 p : {Vec3{h, 0, -h}, Vec3{0, h, -h}, Vec3{0, h, h}, Vec3{h, 0, h}})
        m.vertices.push_back({p.x, p.y, p.z, d, d, 0});
    m.indices = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7, 8, 9, 10, 8, 10, 11};
    return m;
}

// A stand-in "round" shape with a recognisable triangle count per detail level.
MeshData Triangles(int n) {
    MeshData m;
    for (int i = 0; i < n; ++i) {
        float x = -0.5f + float(i) / float(n);
        m.vertices.push_back({x, -0.5f, 0, 0, 0, 1});
        m.vertices.push_back({x + 0.01f, -0.5f, 0, 0, 0, 1});
        m.vertices.push_back({x, 0.5f, 0, 0, 0, 1});
        for (unsigned k = 0; k < 3; ++k)
            m.indices.push_back(unsigned(i) * 3 + k);
    }
    return m;
}

Instance At(Vec3 p, Vec3 size, Material mat, Quat q = Quat::Identity()) {
    Instance i;
    i.model = Mat4::TRS(p, q, size);
    i.r = 0.1f, i.g = 0.2f, i.b = 0.3f, i.a = 1;
    i.material = float(mat);
    i.seed = 4.5f;
    return i;
}

struct Fixture {
    MeshData box = BoxFaces(), sphere = Triangles(10), sphereLow = Triangles(4), cylinder = Triangles(6),
             cylinderLow = Triangles(3);
    StaticBatch::Shapes Shapes(bool lowForms = true) const {
        StaticBatch::Shapes s;
        s.fine[size_t(MeshId::Cube)] = &box;
        s.fine[size_t(MeshId::Sphere)] = &sphere;
        s.fine[size_t(MeshId::Cylinder)] = &cylinder;
        s.fine[size_t(MeshId::Wheel)] = &box;
        if (lowForms) s.sphereLow = &sphereLow, s.cylinderLow = &cylinderLow;
        return s;
    }
};

Vec3 P(const BakedVertex& v) {
    return {v.px, v.py, v.pz};
}

// A camera at `eye` looking down +Z with a 60 degree vertical field, near 0.3, far 1000.
Mat4 ViewProj(Vec3 eye) {
    Mat4 view = Mat4::Translate(Vec3{} - eye);
    float f = 1.0f / std::tan(30.0f * kPi / 180.0f), n = 0.3f, fa = 1000.0f;
    Mat4 proj;
    proj.m = {f / (16.0f / 9.0f),     0, 0, 0, 0, f, 0, 0, 0, 0, (fa + n) / (fa - n), 1, 0, 0,
              -2 * fa * n / (fa - n), 0};
    return proj * view;
}

} // namespace

TEST(StaticBatch, BakesVerticesIntoWorldSpaceAsTheInstancedShaderWould) {
    Fixture fx;
    DrawLists statics, rest;
    Quat turn = Quat::Euler(0, 30, 0);
    Instance wall = At({10, 2, 5}, {4, 6, 2}, Material::Building, turn);
    statics.Add(MeshId::Cube, wall, false);
    StaticBatch batch;
    batch.Build(statics, fx.Shapes(), 32, rest);

    ASSERT_EQ(batch.Cells().size(), 1u);
    ASSERT_EQ(batch.Vertices().size(), fx.box.vertices.size());
    for (size_t k = 0; k < fx.box.vertices.size(); ++k) {
        const Vertex& src = fx.box.vertices[k];
        const BakedVertex& v = batch.Vertices()[k];
        Vec3 want = wall.model.Point({src.px, src.py, src.pz});
        EXPECT_NEAR((P(v) - want).Length(), 0, 1e-4f) << k;
        EXPECT_FLOAT_EQ(v.material, float(Material::Building));
        EXPECT_FLOAT_EQ(v.seed, 4.5f);
        EXPECT_FLOAT_EQ(v.b, 0.3f);
    }
    // Under non-uniform scale the normal must stay at right angles to its face, and point outward.
    auto normalOf = [&](size_t k) {
        const BakedVertex& v = batch.Vertices()[k];
        return Vec3{v.nx, v.ny, v.nz};
    };
    Vec3 centre = wall.model.Column(3);
    ASSERT_EQ(batch.Indices().size(), fx.box.indices.size() * 2); // the solid run and the shadow run
    for (size_t tri = 0; tri < fx.box.indices.size() / 3; ++tri) {
        const auto& idx = batch.Indices();
        Vec3 a = P(batch.Vertices()[idx[tri * 3]]), b = P(batch.Vertices()[idx[tri * 3 + 1]]),
             c = P(batch.Vertices()[idx[tri * 3 + 2]]);
        Vec3 n = normalOf(idx[tri * 3]).Normalized();
        EXPECT_NEAR(Dot(n, (b - a).Normalized()), 0, 1e-4f) << tri;
        EXPECT_NEAR(Dot(n, (c - a).Normalized()), 0, 1e-4f) << tri;
        EXPECT_GT(Dot(n, a - centre), 0) << tri;
    }
    // The bounds hold every baked vertex.
    const auto& cell = batch.Cells()[0];
    for (const BakedVertex& v : batch.Vertices())
        for (int axis = 0; axis < 3; ++axis) {
            float p = axis == 0 ? v.px : axis == 1 ? v.py : v.pz;
            float lo = axis == 0 ? cell.lo.x : axis == 1 ? cell.lo.y : cell.lo.z;
            float hi = axis == 0 ? cell.hi.x : axis == 1 ? cell.hi.y : cell.hi.z;
            EXPECT_GE(p, lo);
            EXPECT_LE(p, hi);
        }
}

TEST(StaticBatch, GroupsByCellAndMaterialAndLeavesSortedThingsInstanced) {
    Fixture fx;
    DrawLists statics, rest;
    statics.Add(MeshId::Cube, At({1, 0, 1}, {1, 1, 1}, Material::Building), false);
    statics.Add(MeshId::Cube, At({5, 0, 3}, {1, 1, 1}, Material::Asphalt), false);
    statics.Add(MeshId::Cube, At({6, 0, 2}, {1, 1, 1}, Material::Building), false);
    statics.Add(MeshId::Cube, At({40, 0, 1}, {1, 1, 1}, Material::Building), false);  // next cell along X
    statics.Add(MeshId::Cube, At({-3, 0, -3}, {1, 1, 1}, Material::Building), false); // negative side
    statics.Add(MeshId::Cube, At({2, 0, 2}, {1, 1, 1}, Material::Pad), false); // reads unit coordinates
    statics.Add(MeshId::Cube, At({3, 0, 2}, {1, 1, 1}, Material::Beam), false);
    statics.Add(MeshId::Sphere, At({4, 0, 2}, {1, 1, 1}, Material::Glow), true); // see-through
    StaticBatch batch;
    batch.Build(statics, fx.Shapes(), 32, rest);

    EXPECT_EQ(batch.SourceStamp(), statics.Stamp());
    ASSERT_EQ(batch.Cells().size(), 3u);
    EXPECT_EQ(rest.opaque[size_t(MeshId::Cube)].size(), 2u);
    EXPECT_EQ(rest.transparent[size_t(MeshId::Sphere)].size(), 1u);

    const size_t boxIndices = fx.box.indices.size();
    size_t cellsWithTwo = 0;
    for (const auto& c : batch.Cells()) {
        // Each material's run holds exactly that material's triangles.
        for (size_t m = 0; m < StaticBatch::kMaterials; ++m)
            for (uint32_t k = c.fine[m].first; k < c.fine[m].first + c.fine[m].count; ++k)
                EXPECT_FLOAT_EQ(batch.Vertices()[batch.Indices()[k]].material, float(m));
        if (c.instances == 3) {
            ++cellsWithTwo;
            EXPECT_EQ(c.fine[size_t(Material::Building)].count, 2 * boxIndices);
            EXPECT_EQ(c.fine[size_t(Material::Asphalt)].count, boxIndices);
            // The road casts no shadow: only the two buildings are shadow casters.
            EXPECT_EQ(c.shadowFine.count, 2 * boxIndices);
        } else {
            EXPECT_EQ(c.instances, 1u);
        }
    }
    EXPECT_EQ(cellsWithTwo, 1u);

    // Another list, or the same one changed, is known as something to bake again.
    DrawLists other;
    other.Add(MeshId::Cube, At({1, 0, 1}, {1, 1, 1}, Material::Building), false);
    EXPECT_NE(other.Stamp(), statics.Stamp());
    uint64_t before = statics.Stamp();
    statics.Add(MeshId::Cube, At({1, 0, 9}, {1, 1, 1}, Material::Building), false);
    EXPECT_NE(statics.Stamp(), before);
}

TEST(StaticBatch, RoundThingsHaveAFineAndACoarseRunAndCubesAreInBoth) {
    Fixture fx;
    DrawLists statics, rest;
    statics.Add(MeshId::Sphere, At({1, 2, 1}, {3, 3, 3}, Material::Grass), false);
    statics.Add(MeshId::Cylinder, At({2, 2, 1}, {0.4f, 5, 0.4f}, Material::Metal), false);
    statics.Add(MeshId::Cube, At({3, 0, 1}, {1, 1, 1}, Material::Metal), false);
    StaticBatch batch;
    batch.Build(statics, fx.Shapes(), 32, rest);
    ASSERT_EQ(batch.Cells().size(), 1u);
    const auto& c = batch.Cells()[0];
    size_t grass = size_t(Material::Grass), metal = size_t(Material::Metal);
    EXPECT_EQ(c.fine[grass].count, fx.sphere.indices.size());
    EXPECT_EQ(c.coarse[grass].count, fx.sphereLow.indices.size());
    EXPECT_EQ(c.fine[metal].count, fx.cylinder.indices.size() + fx.box.indices.size());
    EXPECT_EQ(c.coarse[metal].count, fx.cylinderLow.indices.size() + fx.box.indices.size());
    // The tree crown is "grass" and casts no shadow, as before baking; the metal does in both forms.
    EXPECT_EQ(c.shadowFine.count, c.fine[metal].count);
    EXPECT_EQ(c.shadowCoarse.count, c.coarse[metal].count);
    EXPECT_FLOAT_EQ(c.sphereRadius, 1.5f);
    EXPECT_FLOAT_EQ(c.cylinderRadius, 0.2f);

    // Without coarse forms the round shapes are baked once, fine in both runs.
    StaticBatch plain;
    plain.Build(statics, fx.Shapes(false), 32, rest);
    EXPECT_EQ(plain.Cells()[0].coarse[grass].count, fx.sphere.indices.size());
    EXPECT_EQ(plain.Cells()[0].sphereRadius, 0);
}

TEST(StaticBatch, SelectsVisibleCellsNearestFirstAndCoarsensFarOnes) {
    Fixture fx;
    DrawLists statics, rest;
    // A row of tree crowns (radius 1.5) straight ahead, one behind the camera, one beyond the far cull.
    for (float z : {10.0f, 60.0f, 200.0f, -40.0f, 900.0f})
        statics.Add(MeshId::Sphere, At({0, 0, z}, {3, 3, 3}, Material::Grass), false);
    StaticBatch batch;
    batch.Build(statics, fx.Shapes(), 32, rest);
    Vec3 eye{0, 1, 0};
    const float ppr = 620; // 720 pixels high, 60 degrees
    std::vector<StaticBatch::CellDraw> drawn;
    batch.Select(FrustumPlanes(ViewProj(eye)), eye, ppr, 420, drawn);

    ASSERT_EQ(drawn.size(), 3u);
    struct Want {
        float z;
        bool coarse; // 1.5 m at 10 m is 93 px: fine; at 60 m, 15 px: coarse
    };
    const Want want[] = {{10, false}, {60, true}, {200, true}};
    for (size_t k = 0; k < 3; ++k) {
        const auto& cell = batch.Cells()[drawn[k].cell];
        EXPECT_NEAR((cell.lo.z + cell.hi.z) * 0.5f, want[k].z, 0.01f) << k;
        EXPECT_EQ(drawn[k].coarse, want[k].coarse) << k;
        if (k > 0) {
            EXPECT_LE(drawn[k - 1].distance, drawn[k].distance);
        }
    }
}

TEST(StaticBatch, BoxInsideTheViewFrustum) {
    auto planes = FrustumPlanes(ViewProj({0, 0, 0}));
    struct Case {
        Vec3 lo, hi;
        bool inside;
    };
    const Case cases[] = {
        {{-1, -1, 9}, {1, 1, 11}, true},       // straight ahead
        {{-1, -1, -11}, {1, 1, -9}, false},    // behind
        {{-100, -1, 9}, {-60, 1, 11}, false},  // far off to the left
        {{-100, -1, 9}, {100, 1, 11}, true},   // wider than the view: no corner inside, still seen
        {{-1, -1, 1100}, {1, 1, 1200}, false}, // past the far plane
        {{-1, -1, -5}, {1, 1, 5}, true},       // around the camera
        {{30, 200, 40}, {40, 210, 50}, false}, // high above
    };
    for (const Case& c : cases)
        EXPECT_EQ(BoxInside(planes, c.lo, c.hi), c.inside)
            << "(" << c.lo.x << "," << c.lo.y << "," << c.lo.z << ")-(" << c.hi.x << "," << c.hi.y << ","
            << c.hi.z << ")";
}
