#pragma once
// The 3D view on OpenGL 3.3 core: a sky gradient with clouds, a sun with a shadow map, lit instanced meshes
// with material patterns and distance fog, then the see-through things (spots, beams, flashes) back to front.
// Off-screen instances are culled against the view frustum before drawing. Each solid material has its own
// shader variant; all the frame's instances go to the driver in one upload. The static list is baked once
// into world-space cells (StaticBatch) and drawn a few calls per material; the moving things stay instanced.
#include "render/DrawLists.h"
#include "render/Mat4.h"
#include "render/Mesh.h"
#include "render/QualityTier.h"
#include "render/ShaderProgram.h"
#include "render/StaticBatch.h"

namespace cv::render {

struct SceneView {
    Mat4 view;
    Mat4 projection;
    Vec3 eye;
    Vec3 forward{0, 0, 1};
    int width = 1280, height = 720; // drawable pixels
    float scale = 1;                // the 3D view is drawn at this fraction of them, then stretched
    float time = 0;                 // seconds, for pulses and clouds
};

class SceneRenderer {
  public:
    explicit SceneRenderer(const RenderQuality& quality = {});
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // Draws the static and the moving lists as one scene. The static list is baked on first sight and again
    // only when it changes (DrawLists::Stamp); an empty one draws no city but keeps the bake.
    void Render(const SceneView& view, const DrawLists& statics, const DrawLists& moving);
    // Instances drawn in the last frame after culling (for the debug overlay).
    size_t DrawnInstances() const { return drawn_; }

  private:
    static constexpr int kMaterials = int(Material::Marking) + 1;
    // The unit meshes, then coarser spheres and cylinders for things a few pixels across.
    static constexpr size_t kSphereLow = kMeshCount, kCylinderLow = kMeshCount + 1, kShapes = kMeshCount + 2;
    // Batch::shape of a draw from the baked city.
    static constexpr size_t kBaked = kShapes;
    // Uniform locations of one lit program.
    struct Lit {
        ShaderProgram program;
        GLint viewProj = -1, shadowMatrix = -1, camPos = -1, sunDir = -1, sunColor = -1, skyColor = -1,
              groundColor = -1, fogColor = -1, fogDensity = -1, time = -1, shadowOn = -1, shadowMap = -1;
    };
    // A run of the frame's instance buffer drawn with one mesh and one program; or, with shape kBaked, runs
    // first..first+count of runCounts_/runOffsets_ in the baked city's index buffer.
    struct Batch {
        size_t shape;
        const Lit* lit; // null in the shadow pass
        size_t first, count;
    };

    static Lit MakeLit(const char* vertexSource, int material, int shadowTaps);
    void Bake(const DrawLists& statics);
    void AppendBaked(std::vector<Batch>& to, const Lit* lit, bool shadow, size_t material);
    void DrawBaked(const Batch& b) const;
    void SetUpShadow(const SceneView& view);
    void CollectShadowCasters(const SceneView& view, const DrawLists& statics, const DrawLists& moving);
    void CollectOpaque(const SceneView& view, const Mat4& viewProj, const DrawLists& statics,
                       const DrawLists& moving);
    void CollectTransparent(const SceneView& view, const Mat4& viewProj, const DrawLists& statics,
                            const DrawLists& moving);
    size_t Shape(MeshId mesh, const Instance& i, Vec3 eye) const;
    void Append(std::vector<Batch>& to, size_t shape, const Lit* lit, const std::vector<Instance>& items);
    void UseLit(const Lit& lit, const SceneView& view, const Mat4& viewProj) const;
    size_t Indices(const Batch& b) const;
    void DrawBatches(const std::vector<Batch>& batches, const SceneView& view, const Mat4& viewProj,
                     size_t flushEvery) const;
    void ShadowPass() const;
    void SkyPass(const SceneView& view);
    void Present(const SceneView& view);
    bool Target(int w, int h);

    std::array<Lit, kMaterials> lit_;     // one variant per solid material
    std::array<Lit, kMaterials> cityLit_; // the same for the baked city, made for the materials it has
    Lit mixed_;                           // the material per instance: see-through things of every kind
    ShaderProgram shadow_, sky_, present_;
    std::array<MeshData, kShapes> shapeData_;
    std::array<Mesh, kShapes> meshes_;
    float pixelsPerRadian_ = 600; // of the view being drawn: a thing r metres across at d covers r/d of it
    GLuint shadowFbo_ = 0, shadowTex_ = 0, emptyVao_ = 0, instanceBuffer_ = 0;
    int shadowSize_ = 2048;
    Mat4 shadowMatrix_;
    bool shadowOk_ = false;
    GLuint fbo_ = 0, colour_ = 0, depth_ = 0;
    int fboW_ = 0, fboH_ = 0;
    std::vector<Instance> frame_; // every instance drawn this frame, batch after batch
    std::vector<Batch> shadowBatches_, opaqueBatches_, transparentBatches_;
    std::array<std::array<std::vector<Instance>, kMaterials>, kShapes> buckets_;
    std::vector<Instance> scratch_;
    size_t drawn_ = 0;
    int shadowTaps_ = 4;
    // A software rasteriser shades a frame only once it is handed over. Handing the solid pass over in a few
    // parts lets its threads shade one part while this thread sets up the next, instead of one after the
    // other.
    bool handOverInParts_ = false;
    static constexpr size_t kParts = 4;

    StaticBatch city_;
    bool drawCity_ = false;
    DrawLists cityRest_; // what of the static list could not be baked: drawn instanced with the moving list
    ShaderProgram cityShadow_;
    GLuint cityVao_ = 0, cityVbo_ = 0, cityEbo_ = 0;
    std::vector<StaticBatch::CellDraw> cells_;
    std::vector<GLsizei> runCounts_;
    std::vector<const void*> runOffsets_;
};

} // namespace cv::render
