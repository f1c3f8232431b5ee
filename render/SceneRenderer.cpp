/*
 * Draws one frame from two draw lists, the static one and the moving one. Render bakes the static
 * list into cell-sized index ranges when its stamp changes, then collects batches for the shadow
 * map, the solids and the see-through things. A batch holds no geometry itself: it points at a
 * range of frame_ (instances) or of runCounts_ and runOffsets_ (baked cells), so those arrays must
 * be filled before the upload and stay untouched until the drawing is done. The passes then run in
 * a fixed order: shadow map, solids, sky, see-through things, and a final stretch to the window
 * when the view was drawn smaller.
 */
#include "render/SceneRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <string>

#include "render/SceneShaders.h"

namespace cv::render {
namespace {

// A clear late-morning sky: warm sun high in the south-west, cool blue ambient, a pale haze at the horizon.
const Vec3 kSunDir = Vec3{-0.42f, 0.78f, -0.46f}.Normalized();
const Vec3 kSunColour{1.0f, 0.95f, 0.86f};
const Vec3 kSkyAmbient{0.64f, 0.74f, 0.92f};
const Vec3 kGroundBounce{0.44f, 0.42f, 0.38f};
const Vec3 kZenith{0.2f, 0.43f, 0.8f};
const Vec3 kHorizon{0.74f, 0.84f, 0.94f};
const Vec3 kGroundHaze{0.62f, 0.68f, 0.72f};
const Vec3 kFog{0.74f, 0.82f, 0.9f};
constexpr float kFogDensity = 1.0f / 280.0f;
constexpr float kShadowRadius = 60.0f; // metres covered around the view's focus
constexpr float kFarCull = 420.0f;     // metres: the fog has swallowed everything beyond
// At 100 m this drops things with a radius under 0.25 m.
constexpr float kTinyCull = 0.0025f;   // radius per metre of distance below which a thing is a mere dot
// Metres: the baked city's cells, each culled as one. Smaller than a block, so that the cells at the edge of
// the view bring few off-screen triangles with them (which a software rasteriser still transforms).
constexpr float kCityCell = 32.0f;

// Solid materials in drawing order: the things that hide most of the screen first (the vans near the camera,
// then the buildings), the ground they stand on last, so the depth test skips shading its hidden parts.
constexpr std::array<Material, 11> kOpaqueOrder{Material::Metal,    Material::Glass,   Material::Plain,
                                                Material::Glow,     Material::Pad,     Material::Beam,
                                                Material::Building, Material::Marking, Material::Pavement,
                                                Material::Asphalt,  Material::Grass};

// Builds a pure rotation and translation with no mirroring: the view looks down -Z, with s to the
// right and u up. `up` must not be parallel to the line of sight, or the cross product has no
// length to normalise. The last row is left as Mat4 constructs it and has to be 0 0 0 1.
Mat4 LookAt(Vec3 eye, Vec3 centre, Vec3 up) {
    Vec3 f = (centre - eye).Normalized();
    Vec3 s = Cross(f, up).Normalized();
    Vec3 u = Cross(s, f);
    Mat4 m;
    m(0, 0) = s.x, m(0, 1) = s.y, m(0, 2) = s.z, m(0, 3) = -Dot(s, eye);
    m(1, 0) = u.x, m(1, 1) = u.y, m(1, 2) = u.z, m(1, 3) = -Dot(u, eye);
    m(2, 0) = -f.x, m(2, 1) = -f.y, m(2, 2) = -f.z, m(2, 3) = Dot(f, eye);
    return m;
}

// Maps a view-space depth of nearZ to -1 and farZ to +1. With 1 and 420, a point at z = -1 gives
// 2/419 - 421/419 = -1, and one at z = -420 gives 840/419 - 421/419 = 1.
Mat4 Ortho(float halfW, float halfH, float nearZ, float farZ) {
    Mat4 m;
    m(0, 0) = 1 / halfW;
    m(1, 1) = 1 / halfH;
    m(2, 2) = -2 / (farZ - nearZ);
    m(2, 3) = -(farZ + nearZ) / (farZ - nearZ);
    return m;
}

void SetVec3(GLint loc, Vec3 v) {
    glUniform3f(loc, v.x, v.y, v.z);
}

// Bounding radius in world units, taken from the longest axis so that a stretched shape is never
// underestimated. A unit radius of 0.5 scaled by 2, 1 and 4 gives 2.
float Radius(const Instance& i, float unitRadius) {
    return unitRadius *
           std::max({i.model.Column(0).Length(), i.model.Column(1).Length(), i.model.Column(2).Length()});
}

// The planes face inward, so a sphere is rejected once it lies wholly behind one of them. A sphere
// near a corner can pass although it is off screen, which costs a little drawing but never loses a
// visible thing.
bool InsideAll(const std::array<Plane, 6>& planes, Vec3 c, float r) {
    for (const Plane& p : planes)
        if (p.Distance(c) < -r) return false;
    return true;
}

// Past the fog, too small to cover a pixel or two, or off screen: not worth drawing.
bool Visible(const Instance& i, float unitRadius, const std::array<Plane, 6>& planes, Vec3 eye) {
    Vec3 c = i.model.Column(3);
    float r = Radius(i, unitRadius) * 1.01f;
    float d = (c - eye).Length();
    // The fog test uses the near side of the sphere: a thing of radius 10 m (10.1 with the margin)
    // stays until its centre is 430.1 m away. The size test drops a thing of radius 1 m beyond 404
    // m, as 404 * 0.0025 = 1.01.
    if (d - r > kFarCull || r < d * kTinyCull) return false;
    return InsideAll(planes, c, r);
}

// Exact comparison works here because materials are small whole numbers, which a float holds
// without rounding.
bool FlatGround(const Instance& i) {
    return i.material == float(Material::Asphalt) || i.material == float(Material::Grass) ||
           i.material == float(Material::Marking) || i.material == float(Material::Pavement);
}

} // namespace

// Builds one scene program and looks up its uniform locations once, so that UseLit does not search
// by name every frame. A negative material asks for the general program, used for batches that mix
// materials. The constructor calls this from its initialiser list, so it must not read members
// that are not built yet.
SceneRenderer::Lit SceneRenderer::MakeLit(const char* vertexSource, int material, int shadowTaps) {
    Lit l;
    std::string name = material < 0 ? "scene" : "scene (material " + std::to_string(material) + ")";
    // Compares addresses, not text: callers have to pass the constant itself, not a copy of it.
    if (vertexSource == shaders::kStaticVertex) name += " baked";
    l.program =
        ShaderProgram(vertexSource, shaders::SceneFragment(material, shadowTaps).c_str(), name.c_str());
    l.viewProj = l.program.Uniform("uViewProj");
    l.shadowMatrix = l.program.Uniform("uShadowMatrix");
    l.camPos = l.program.Uniform("uCamPos");
    l.sunDir = l.program.Uniform("uSunDir");
    l.sunColor = l.program.Uniform("uSunColor");
    l.skyColor = l.program.Uniform("uSkyColor");
    l.groundColor = l.program.Uniform("uGroundColor");
    l.fogColor = l.program.Uniform("uFogColor");
    l.fogDensity = l.program.Uniform("uFogDensity");
    l.time = l.program.Uniform("uTime");
    l.shadowOn = l.program.Uniform("uShadowOn");
    l.shadowMap = l.program.Uniform("uShadowMap");
    return l;
}

// Needs a current GL context. The general program serves the see-through batches and the
// per-material ones the solids, while the baked variants wait until Bake knows which materials the
// city has. The shadow map's side is held between 256 and 4096 texels.
SceneRenderer::SceneRenderer(const RenderQuality& quality)
    : mixed_(MakeLit(shaders::kSceneVertex, -1, quality.shadowTaps)),
      shadow_(shaders::kShadowVertex, shaders::kShadowFragment, "shadow"),
      sky_(shaders::kSkyVertex, shaders::kSkyFragment, "sky"),
      present_(shaders::kSkyVertex, shaders::kPresentFragment, "present"),
      shadowSize_(std::clamp(quality.shadowMapSize, 256, 4096)) {
    shadowTaps_ = quality.shadowTaps;
    // On the low tier Render flushes the solids in several parts instead of queuing them all at
    // once.
    handOverInParts_ = quality.tier == QualityTier::Low;
    for (int m = 0; m < kMaterials; ++m)
        lit_[size_t(m)] = MakeLit(shaders::kSceneVertex, m, quality.shadowTaps);
    shapeData_[size_t(MeshId::Cube)] = MeshData::Cube();
    shapeData_[size_t(MeshId::Sphere)] = MeshData::Sphere();
    shapeData_[size_t(MeshId::Cylinder)] = MeshData::Cylinder();
    shapeData_[size_t(MeshId::Wheel)] = MeshData::Wheel();
    shapeData_[kSphereLow] = MeshData::Sphere(6, 10);
    shapeData_[kCylinderLow] = MeshData::Cylinder(6);
    // The vertex data stays in shapeData_ after the upload, because Bake reads it again to build
    // the city's geometry.
    for (size_t k = 0; k < kShapes; ++k)
        meshes_[k] = Mesh(shapeData_[k]);
    // The full-screen triangles take no vertex attributes, but a core profile still refuses to
    // draw without a vertex array bound.
    glGenVertexArrays(1, &emptyVao_);
    glGenBuffers(1, &instanceBuffer_);

    glGenTextures(1, &shadowTex_);
    glBindTexture(GL_TEXTURE_2D, shadowTex_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, shadowSize_, shadowSize_, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr); // ES takes no other type for a 24-bit depth texture
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // A lookup now returns whether the reference depth is at or before the stored one, and linear
    // filtering blends those answers into softer edges. ES also needs the compare mode for this
    // format to be filtered at all; without it the texture would count as incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &shadowFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex_, 0);
    const GLenum none = GL_NONE;
    // There is no colour attachment, so the colour outputs are switched off; some desktop drivers
    // otherwise report the framebuffer as incomplete.
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    // When this is false, Render skips the shadow work and UseLit tells the shaders to light
    // without a shadow map.
    shadowOk_ = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// The GL context must still be current. A name stays zero until its object is made: the scaled
// target's until Target first needs them, the city's until the first Bake.
SceneRenderer::~SceneRenderer() {
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    if (colour_) glDeleteTextures(1, &colour_);
    if (depth_) glDeleteRenderbuffers(1, &depth_);
    if (shadowFbo_) glDeleteFramebuffers(1, &shadowFbo_);
    if (shadowTex_) glDeleteTextures(1, &shadowTex_);
    if (instanceBuffer_) glDeleteBuffers(1, &instanceBuffer_);
    if (cityEbo_) glDeleteBuffers(1, &cityEbo_);
    if (cityVbo_) glDeleteBuffers(1, &cityVbo_);
    if (cityVao_) glDeleteVertexArrays(1, &cityVao_);
    if (emptyVao_) glDeleteVertexArrays(1, &emptyVao_);
}

// Makes the off-screen target fit w by h, creating its objects once and giving them new storage
// when the size changes. On false, Render draws straight to the window at full size.
bool SceneRenderer::Target(int w, int h) {
    if (fbo_ && w == fboW_ && h == fboH_) return true;
    if (!fbo_) {
        glGenFramebuffers(1, &fbo_);
        glGenTextures(1, &colour_);
        glGenRenderbuffers(1, &depth_);
    }
    fboW_ = w, fboH_ = h;
    glBindTexture(GL_TEXTURE_2D, colour_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour_, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
    bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Forgetting the size makes the next call try again instead of taking the early return; Render
    // never asks for a size below 1 by 1, so zero cannot match.
    if (!ok) fboW_ = fboH_ = 0;
    return ok;
}

// Stretches the scaled target over the whole window through the texture's linear filter. The
// triangle covers every pixel, so the window needs no clearing first.
void SceneRenderer::Present(const SceneView& view) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, view.width, view.height);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    present_.Use();
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, colour_);
    glUniform1i(present_.Uniform("uImage"), 0);
    glBindVertexArray(emptyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
}

// Picks the index into meshes_: the MeshId itself, or a low-detail slot when the radius on screen
// falls below a limit. A sphere of radius 0.5 m at 50 m, with 900 pixels per radian, measures 9
// pixels. The distance is held at 0.1 or more so that an eye at the centre does not divide by
// zero.
size_t SceneRenderer::Shape(MeshId mesh, const Instance& i, Vec3 eye) const {
    // Far or small, a round thing's outline shows no more facets with half of them: half the triangles,
    // which a software rasteriser transforms and sets up on a single thread.
    float d = std::max(0.1f, (Vec3(i.model.Column(3)) - eye).Length());
    if (mesh == MeshId::Sphere && Radius(i, 0.5f) / d * pixelsPerRadian_ < kCoarseSpherePixels)
        return kSphereLow;
    if (mesh == MeshId::Cylinder) {
        // Y is the cylinder's length and is left out, so a pole scaled 0.2 by 6 by 0.2 is judged
        // by its 0.1 m radius and not by its height.
        float round = 0.5f * std::max(i.model.Column(0).Length(), i.model.Column(2).Length());
        if (round / d * pixelsPerRadian_ < kCoarseCylinderPixels) return kCylinderLow;
    }
    return size_t(mesh);
}

// Adds the items to the frame's single instance array and a batch that points at them. The batch
// must be recorded before the insert, as it takes the old size as its start: with 40 instances
// present, 12 more give first 40 and count 12. An empty list makes no batch.
void SceneRenderer::Append(std::vector<Batch>& to, size_t shape, const Lit* lit,
                           const std::vector<Instance>& items) {
    if (items.empty()) return;
    to.push_back({shape, lit, frame_.size(), items.size()});
    frame_.insert(frame_.end(), items.begin(), items.end());
}

// Rebuilds the city's buffers from the static list. Whatever Build does not bake lands in
// cityRest_, which Render then draws as ordinary instances. The vertex array and the shadow
// program are made once; later calls only replace the buffer contents.
void SceneRenderer::Bake(const DrawLists& statics) {
    StaticBatch::Shapes shapes;
    for (size_t m = 0; m < kMeshCount; ++m)
        shapes.fine[m] = &shapeData_[m];
    shapes.sphereLow = &shapeData_[kSphereLow];
    shapes.cylinderLow = &shapeData_[kCylinderLow];
    city_.Build(statics, shapes, kCityCell, cityRest_);
    if (!cityVao_) {
        glGenVertexArrays(1, &cityVao_);
        glGenBuffers(1, &cityVbo_);
        glGenBuffers(1, &cityEbo_);
        glBindVertexArray(cityVao_);
        glBindBuffer(GL_ARRAY_BUFFER, cityVbo_);
        // The vertex array remembers this index buffer binding, while the vertex buffer is
        // remembered by each attribute pointer set below.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, cityEbo_);
        // The instanced shader's slots: position, normal, and the colour and parameters an instance carried.
        const std::array<std::pair<GLuint, size_t>, 4> attributes{{{0, offsetof(BakedVertex, px)},
                                                                   {1, offsetof(BakedVertex, nx)},
                                                                   {6, offsetof(BakedVertex, r)},
                                                                   {7, offsetof(BakedVertex, material)}}};
        for (auto [loc, offset] : attributes) {
            glEnableVertexAttribArray(loc);
            // Slots 0 and 1 read three floats, 6 and 7 read four, so in BakedVertex the three
            // floats after r and after material must follow directly.
            glVertexAttribPointer(loc, loc < 2 ? 3 : 4, GL_FLOAT, GL_FALSE, sizeof(BakedVertex),
                                  reinterpret_cast<void*>(offset));
        }
        glBindVertexArray(0);
        cityShadow_ = ShaderProgram(shaders::kStaticShadowVertex, shaders::kShadowFragment, "shadow baked");
    }
    glBindBuffer(GL_ARRAY_BUFFER, cityVbo_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(city_.Vertices().size() * sizeof(BakedVertex)),
                 city_.Vertices().data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // The index buffer binding belongs to the vertex array, so this one has to be bound for the
    // upload to reach cityEbo_.
    glBindVertexArray(cityVao_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(city_.Indices().size() * sizeof(uint32_t)),
                 city_.Indices().data(), GL_STATIC_DRAW);
    glBindVertexArray(0);
    // Only the materials the city has get a baked variant.
    for (const StaticBatch::Cell& c : city_.Cells())
        for (size_t m = 0; m < size_t(kMaterials); ++m)
            if (c.fine[m].count > 0 && !cityLit_[m].program.Id())
                cityLit_[m] = MakeLit(shaders::kStaticVertex, int(m), shadowTaps_);
}

// Turns the cells last selected into cells_ into runs of indices, for one material or, for the
// shadow map, for all of them together. Here the batch's first and count refer to runs, not
// instances. Cells without such geometry are skipped, and no batch is made if none has any.
void SceneRenderer::AppendBaked(std::vector<Batch>& to, const Lit* lit, bool shadow, size_t material) {
    size_t first = runCounts_.size();
    for (const StaticBatch::CellDraw& d : cells_) {
        const StaticBatch::Cell& c = city_.Cells()[d.cell];
        IndexRange r = shadow ? (d.coarse ? c.shadowCoarse : c.shadowFine)
                              : (d.coarse ? c.coarse[material] : c.fine[material]);
        if (r.count == 0) continue;
        runCounts_.push_back(GLsizei(r.count));
        // GL wants a byte offset dressed as a pointer: index 300 becomes 1200.
        runOffsets_.push_back(reinterpret_cast<const void*>(size_t(r.first) * sizeof(uint32_t)));
    }
    if (runCounts_.size() > first) to.push_back({kBaked, lit, first, runCounts_.size() - first});
}

// Places the sun's view over a spot on the ground 27 m ahead of the eye (60 * 0.45), so that most
// of the covered area lies in front of the viewer. Has to run before CollectShadowCasters, which
// culls with the resulting matrix.
void SceneRenderer::SetUpShadow(const SceneView& view) {
    Vec3 flatFwd{view.forward.x, 0, view.forward.z};
    // Looking straight up or down leaves no horizontal direction to normalise, so a fixed one
    // stands in.
    flatFwd = flatFwd.LengthSq() > 1e-6f ? flatFwd.Normalized() : Vec3{0, 0, 1};
    Vec3 focus = Vec3{view.eye.x, 0, view.eye.z} + flatFwd * (kShadowRadius * 0.45f);
    // Whole shadow-map texels only, so the shadows do not shimmer as the view moves.
    Mat4 sunView = LookAt(kSunDir * 200.0f, {0, 0, 0}, {0, 1, 0});
    float texel = 2 * kShadowRadius / float(shadowSize_);
    Vec3 f = sunView.Point(focus);
    // The sun's view never turns, so its texel grid is fixed in the world and the map moves in
    // whole steps. With a 2048 map a texel is 120 / 2048 = 0.0586 m, and 10 m snaps to 170 texels,
    // or 9.96 m.
    f.x = std::floor(f.x / texel) * texel;
    f.y = std::floor(f.y / texel) * texel;
    Mat4 shift = Mat4::Translate({-f.x, -f.y, 0});
    // Depth is not shifted with the focus: it runs from 1 to 420 m, counted from a point 200 m
    // towards the sun from the world's origin.
    shadowMatrix_ = Ortho(kShadowRadius, kShadowRadius, 1.0f, 420.0f) * shift * sunView;
}

// Culls against the sun's volume and not the camera's, since something off screen can still throw
// its shadow into view. The detail level does follow the eye, so a shadow matches the shape that
// is drawn. Depth needs no material, so every caster goes into bucket 0 of its shape. See-through
// things cast none.
void SceneRenderer::CollectShadowCasters(const SceneView& view, const DrawLists& statics,
                                         const DrawLists& moving) {
    auto planes = FrustumPlanes(shadowMatrix_);
    for (auto& b : buckets_)
        b[0].clear();
    for (size_t m = 0; m < kMeshCount; ++m) {
        float r0 = meshes_[m].BoundRadius();
        for (const DrawLists* d : {&statics, &moving})
            for (const Instance& i : d->opaque[m])
                // Flat ground things cast no shadow worth drawing.
                if (!FlatGround(i) && InsideAll(planes, i.model.Column(3), Radius(i, r0)))
                    buckets_[Shape(MeshId(m), i, view.eye)][0].push_back(i);
    }
    for (size_t shape = 0; shape < kShapes; ++shape)
        Append(shadowBatches_, shape, nullptr, buckets_[shape][0]);
    if (drawCity_) {
        // No distance limit here: the sun's volume alone bounds the cells.
        city_.Select(planes, view.eye, pixelsPerRadian_, std::numeric_limits<float>::infinity(), cells_);
        AppendBaked(shadowBatches_, nullptr, true, 0);
    }
}

// Sorts the visible solids into a bucket for each shape and material, then lays them out as
// batches in kOpaqueOrder, so that the program changes only between materials.
void SceneRenderer::CollectOpaque(const SceneView& view, const Mat4& viewProj, const DrawLists& statics,
                                  const DrawLists& moving) {
    auto planes = FrustumPlanes(viewProj);
    // Bucket 0 still holds the shadow casters, which are already copied into frame_.
    for (auto& shape : buckets_)
        for (auto& b : shape)
            b.clear();
    for (size_t m = 0; m < kMeshCount; ++m) {
        float r0 = meshes_[m].BoundRadius();
        for (const DrawLists* d : {&statics, &moving})
            for (const Instance& i : d->opaque[m]) {
                if (!Visible(i, r0, planes, view.eye)) continue;
                // Adding a half rounds the stored float to the nearest whole material. A number
                // outside the range falls back to bucket 0, so it cannot index past the array.
                int mat = int(i.material + 0.5f);
                buckets_[Shape(MeshId(m), i, view.eye)][size_t(mat >= 0 && mat < kMaterials ? mat : 0)]
                    .push_back(i);
            }
    }
    // Nearest first within a batch, so the depth test rejects hidden surfaces before they are shaded.
    auto nearFirst = [&](const Instance& a, const Instance& b) {
        return (a.model.Column(3) - view.eye).LengthSq() < (b.model.Column(3) - view.eye).LengthSq();
    };
    // The shadow's cells are already turned into runs, so the list can be reused. With no city to
    // draw it must be empty for the count below.
    cells_.clear();
    if (drawCity_) city_.Select(planes, view.eye, pixelsPerRadian_, kFarCull, cells_);
    for (const StaticBatch::CellDraw& d : cells_)
        drawn_ += city_.Cells()[d.cell].instances;
    // A material missing from kOpaqueOrder would be collected but never drawn.
    for (Material mat : kOpaqueOrder) {
        for (size_t shape = 0; shape < kShapes; ++shape) {
            auto& b = buckets_[shape][size_t(mat)];
            std::sort(b.begin(), b.end(), nearFirst);
            drawn_ += b.size();
            Append(opaqueBatches_, shape, &lit_[size_t(mat)], b);
        }
        // The city's cells of the material, nearest first, after the moving things that stand in front.
        if (cityLit_[size_t(mat)].program.Id())
            AppendBaked(opaqueBatches_, &cityLit_[size_t(mat)], false, size_t(mat));
    }
}

// All materials of a mesh share one batch and the general program, because splitting them would
// break the far-to-near order that blending needs. That order holds within a mesh; the meshes
// follow one another by MeshId. Full-detail shapes are used throughout.
void SceneRenderer::CollectTransparent(const SceneView& view, const Mat4& viewProj, const DrawLists& statics,
                                       const DrawLists& moving) {
    auto planes = FrustumPlanes(viewProj);
    for (size_t m = 0; m < kMeshCount; ++m) {
        scratch_.clear();
        float r0 = meshes_[m].BoundRadius();
        for (const DrawLists* d : {&statics, &moving})
            for (const Instance& i : d->transparent[m])
                if (Visible(i, r0, planes, view.eye)) scratch_.push_back(i);
        std::sort(scratch_.begin(), scratch_.end(), [&](const Instance& a, const Instance& b) {
            return (a.model.Column(3) - view.eye).LengthSq() > (b.model.Column(3) - view.eye).LengthSq();
        });
        drawn_ += scratch_.size();
        Append(transparentBatches_, m, &mixed_, scratch_);
    }
}

// Uniform values belong to a program, so each one needs the full set again when it comes into use.
// The shadow map is read from texture unit 0, where Render binds it.
void SceneRenderer::UseLit(const Lit& l, const SceneView& view, const Mat4& viewProj) const {
    l.program.Use();
    glUniformMatrix4fv(l.viewProj, 1, GL_FALSE, viewProj.data());
    glUniformMatrix4fv(l.shadowMatrix, 1, GL_FALSE, shadowMatrix_.data());
    SetVec3(l.camPos, view.eye);
    SetVec3(l.sunDir, kSunDir);
    SetVec3(l.sunColor, kSunColour);
    SetVec3(l.skyColor, kSkyAmbient);
    SetVec3(l.groundColor, kGroundBounce);
    SetVec3(l.fogColor, kFog);
    glUniform1f(l.fogDensity, kFogDensity);
    glUniform1f(l.time, view.time);
    glUniform1i(l.shadowOn, shadowOk_ ? 1 : 0);
    glUniform1i(l.shadowMap, 0);
}

// Measures a batch's work in indices, so that instanced and baked batches can be compared: 20
// instances of a 36-index mesh count 720, and a baked batch counts the sum of its runs.
size_t SceneRenderer::Indices(const Batch& b) const {
    if (b.shape != kBaked) return b.count * meshes_[b.shape].IndexCount();
    size_t n = 0;
    for (size_t k = b.first; k < b.first + b.count; ++k)
        n += size_t(runCounts_[k]);
    return n;
}

// Draws the batches in order, switching program only when it changes. Each batch needs a program
// here, so the shadow batches, which carry none, go through ShadowPass instead. With flushEvery at
// 0 nothing is flushed.
void SceneRenderer::DrawBatches(const std::vector<Batch>& batches, const SceneView& view,
                                const Mat4& viewProj, size_t flushEvery) const {
    const Lit* current = nullptr;
    size_t sinceFlush = 0;
    for (const Batch& b : batches) {
        if (b.lit != current) UseLit(*b.lit, view, viewProj);
        current = b.lit;
        if (b.shape == kBaked)
            DrawBaked(b);
        else
            meshes_[b.shape].Draw(instanceBuffer_, b.first, b.count);
        if (flushEvery > 0 && (sinceFlush += Indices(b)) >= flushEvery) {
            // Hands the queued commands over now, so the driver can start on them while the rest
            // are still being issued.
            glFlush();
            sinceFlush = 0;
        }
    }
}

void SceneRenderer::DrawBaked(const Batch& b) const {
    glBindVertexArray(cityVao_);
#ifdef __EMSCRIPTEN__
    // WebGL2 has no multi-draw of its own: one call per run.
    for (size_t i = b.first; i < b.first + b.count; ++i)
        glDrawElements(GL_TRIANGLES, runCounts_[i], GL_UNSIGNED_INT, runOffsets_[i]);
#else
    glMultiDrawElements(GL_TRIANGLES, runCounts_.data() + b.first, GL_UNSIGNED_INT,
                        runOffsets_.data() + b.first, GLsizei(b.count));
#endif
    glBindVertexArray(0);
}

// Fills the shadow map with depth from the sun. Uses the instance buffer, so Render must have
// uploaded it first.
void SceneRenderer::ShadowPass() const {
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glViewport(0, 0, shadowSize_, shadowSize_);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    // Only the faces turned to the sun: half the triangles, and no acne on the lit side.
    glEnable(GL_CULL_FACE);
    // The opposite winding to the camera's passes, because the sun's view does not mirror the
    // world.
    glFrontFace(GL_CCW);
    glCullFace(GL_BACK);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes the stored depth slightly away from the sun, more on slanted faces, so that a lit
    // surface does not shade itself through rounding.
    glPolygonOffset(1.5f, 3.0f);
    shadow_.Use();
    glUniformMatrix4fv(shadow_.Uniform("uViewProj"), 1, GL_FALSE, shadowMatrix_.data());
    for (const Batch& b : shadowBatches_)
        if (b.shape != kBaked) meshes_[b.shape].Draw(instanceBuffer_, b.first, b.count);
    // The baked program is made by the first Bake, so it may be used only when baked batches
    // exist. Two loops also keep the program changes down to one.
    bool baked = std::any_of(shadowBatches_.begin(), shadowBatches_.end(),
                             [](const Batch& b) { return b.shape == kBaked; });
    if (baked) {
        cityShadow_.Use();
        glUniformMatrix4fv(cityShadow_.Uniform("uViewProj"), 1, GL_FALSE, shadowMatrix_.data());
        for (const Batch& b : shadowBatches_)
            if (b.shape == kBaked) DrawBaked(b);
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void SceneRenderer::SkyPass(const SceneView& view) {
    // The inverse lets the shader turn a screen position back into a direction in the world.
    Mat4 inv = (view.projection * view.view).Inverse();
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // The sky is tested against the solids' depth but leaves it as it is for the see-through pass.
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    sky_.Use();
    glUniformMatrix4fv(sky_.Uniform("uInvViewProj"), 1, GL_FALSE, inv.data());
    SetVec3(sky_.Uniform("uSunDir"), kSunDir);
    SetVec3(sky_.Uniform("uZenith"), kZenith);
    SetVec3(sky_.Uniform("uHorizon"), kHorizon);
    SetVec3(sky_.Uniform("uGroundHaze"), kGroundHaze);
    glUniform1f(sky_.Uniform("uTime"), view.time);
    glBindVertexArray(emptyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
}

namespace {

// A list holding nothing but see-through things still counts as filled, so it is baked or passed
// on like any other.
bool IsEmpty(const DrawLists& d) {
    for (size_t m = 0; m < kMeshCount; ++m)
        if (!d.opaque[m].empty() || !d.transparent[m].empty()) return false;
    return true;
}

} // namespace

// Draws a whole frame and leaves the window's framebuffer bound, with depth test, blending and
// culling off for what is drawn on top. Collecting has to finish before the upload, and the upload
// before the first pass.
void SceneRenderer::Render(const SceneView& view, const DrawLists& staticList, const DrawLists& moving) {
    drawCity_ = !IsEmpty(staticList);
    // The second test covers the first frame, when a matching stamp would not mean that any
    // buffers exist.
    if (drawCity_ && (city_.SourceStamp() != staticList.Stamp() || !cityVao_)) Bake(staticList);
    // What of the static list was not baked goes the instanced way.
    static const DrawLists kNone;
    // With an empty static list cityRest_ may still hold an earlier city's leftovers, so an empty
    // list is used in its place.
    const DrawLists& statics = drawCity_ ? cityRest_ : kNone;
    Mat4 viewProj = view.projection * view.view;
    // Pixels covered by one radian near the middle of the view, used to choose detail. A 60 degree
    // vertical field of view gives 1.732 * 0.5 * 1080 = 935, or about 468 at half scale. A scale
    // above 1 adds nothing, as the view is then drawn at window size.
    pixelsPerRadian_ = view.projection(1, 1) * 0.5f * float(view.height) * std::min(1.0f, view.scale);
    frame_.clear();
    runCounts_.clear();
    runOffsets_.clear();
    shadowBatches_.clear();
    opaqueBatches_.clear();
    transparentBatches_.clear();
    drawn_ = 0;
    if (shadowOk_) {
        SetUpShadow(view);
        CollectShadowCasters(view, statics, moving);
    }
    CollectOpaque(view, viewProj, statics, moving);
    CollectTransparent(view, viewProj, statics, moving);
    // One upload into fresh storage (the old one orphaned): rewriting a buffer that queued draws still read
    // makes the driver finish them first, which serialised the passes on a software rasteriser.
    GLsizeiptr bytes = GLsizeiptr(frame_.size() * sizeof(Instance));
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_STREAM_DRAW);
    if (bytes > 0) glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, frame_.data());
    glBindBuffer(GL_ARRAY_BUFFER, 0);

    if (shadowOk_) ShadowPass();
    // A slow machine draws the 3D view smaller and stretches it; the UI stays sharp on top.
    int w = std::max(1, int(float(view.width) * view.scale)),
        h = std::max(1, int(float(view.height) * view.scale));
    // Target runs only for a reduced scale; if it fails, the view falls back to the window at full
    // size. At 0.5 a 1920 by 1080 window is drawn at 960 by 540.
    bool scaled = view.scale < 0.999f && Target(w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, scaled ? fbo_ : 0);
    glViewport(0, 0, scaled ? w : view.width, scaled ? h : view.height);
    glClearColor(kHorizon.x, kHorizon.y, kHorizon.z, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Bound after Target, which can leave its own colour texture on this unit.
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, shadowTex_);

    // Our world is left-handed and the view mirrors Z, so front faces wind clockwise on screen.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
    glDisable(GL_BLEND);
    size_t flushEvery = 0;
    if (handOverInParts_) {
        for (const Batch& b : opaqueBatches_)
            flushEvery += Indices(b);
        // The extra 1 keeps the result above 0, which would mean no flushing, and keeps the
        // flushes below kParts. With 90000 indices and 4 parts it would be 22501, reached at most
        // three times.
        flushEvery = flushEvery / kParts + 1;
    }
    DrawBatches(opaqueBatches_, view, viewProj, flushEvery);

    // The sky where nothing solid was drawn: after the solids, so covered pixels are never shaded.
    SkyPass(view);

    // See-through things last, farthest first, without writing depth.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    // Both sides of see-through things are drawn, so they also show from behind or within.
    glDisable(GL_CULL_FACE);
    DrawBatches(transparentBatches_, view, viewProj, 0);
    // glClear obeys the depth mask, and ShadowPass clears its map before setting the mask itself,
    // so depth must be writable again before the next frame.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glFrontFace(GL_CCW);
    if (scaled) Present(view);
}

} // namespace cv::render
