#pragma once
// The 3D view on OpenGL 3.3 core: a sky gradient with clouds, a sun with a shadow map, lit instanced meshes
// with material patterns and distance fog, then the see-through things (spots, beams, flashes) back to front.
// Off-screen instances are culled against the view frustum before drawing.
#include "render/DrawLists.h"
#include "render/Mat4.h"
#include "render/Mesh.h"
#include "render/ShaderProgram.h"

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
    SceneRenderer();
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // Draws the static and the moving lists as one scene.
    void Render(const SceneView& view, const DrawLists& statics, const DrawLists& moving);
    // Instances drawn in the last frame after culling (for the debug overlay).
    size_t DrawnInstances() const { return drawn_; }

  private:
    void ShadowPass(const SceneView& view, const DrawLists& statics, const DrawLists& moving);
    void SkyPass(const SceneView& view);
    void Present(const SceneView& view);
    bool Target(int w, int h);
    void Cull(const std::vector<Instance>& in, MeshId mesh, const Mat4& viewProj, Vec3 eye,
              std::vector<Instance>& out);

    ShaderProgram scene_, shadow_, sky_, present_;
    std::array<Mesh, kMeshCount> meshes_;
    GLuint shadowFbo_ = 0, shadowTex_ = 0, emptyVao_ = 0;
    int shadowSize_ = 2048;
    Mat4 shadowMatrix_;
    bool shadowOk_ = false;
    GLuint fbo_ = 0, colour_ = 0, depth_ = 0;
    int fboW_ = 0, fboH_ = 0;
    std::vector<Instance> scratch_;
    size_t drawn_ = 0;
};

} // namespace cv::render
