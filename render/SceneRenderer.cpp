#include "render/SceneRenderer.h"

#include <algorithm>
#include <cmath>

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
constexpr float kTinyCull = 0.0025f;   // radius per metre of distance below which a thing is a mere dot

struct Plane {
    float a, b, c, d;
};

std::array<Plane, 6> FrustumPlanes(const Mat4& m) {
    auto row = [&](int r) { return std::array<float, 4>{m(r, 0), m(r, 1), m(r, 2), m(r, 3)}; };
    auto r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    std::array<Plane, 6> p{};
    auto make = [](const std::array<float, 4>& a, const std::array<float, 4>& b, float s) {
        Plane q{a[0] + s * b[0], a[1] + s * b[1], a[2] + s * b[2], a[3] + s * b[3]};
        float len = std::sqrt(q.a * q.a + q.b * q.b + q.c * q.c);
        if (len > 0) q = {q.a / len, q.b / len, q.c / len, q.d / len};
        return q;
    };
    p[0] = make(r3, r0, 1);
    p[1] = make(r3, r0, -1);
    p[2] = make(r3, r1, 1);
    p[3] = make(r3, r1, -1);
    p[4] = make(r3, r2, 1);
    p[5] = make(r3, r2, -1);
    return p;
}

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

} // namespace

SceneRenderer::SceneRenderer()
    : scene_(shaders::kSceneVertex, shaders::kSceneFragment, "scene"),
      shadow_(shaders::kShadowVertex, shaders::kShadowFragment, "shadow"),
      sky_(shaders::kSkyVertex, shaders::kSkyFragment, "sky"),
      present_(shaders::kSkyVertex, shaders::kPresentFragment, "present") {
    meshes_[size_t(MeshId::Cube)] = Mesh::Cube();
    meshes_[size_t(MeshId::Sphere)] = Mesh::Sphere();
    meshes_[size_t(MeshId::Cylinder)] = Mesh::Cylinder();
    meshes_[size_t(MeshId::Wheel)] = Mesh::Wheel();
    glGenVertexArrays(1, &emptyVao_);

    glGenTextures(1, &shadowTex_);
    glBindTexture(GL_TEXTURE_2D, shadowTex_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, shadowSize_, shadowSize_, 0, GL_DEPTH_COMPONENT,
                 GL_FLOAT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &shadowFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex_, 0);
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    shadowOk_ = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

SceneRenderer::~SceneRenderer() {
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    if (colour_) glDeleteTextures(1, &colour_);
    if (depth_) glDeleteRenderbuffers(1, &depth_);
    if (shadowFbo_) glDeleteFramebuffers(1, &shadowFbo_);
    if (shadowTex_) glDeleteTextures(1, &shadowTex_);
    if (emptyVao_) glDeleteVertexArrays(1, &emptyVao_);
}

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
    if (!ok) fboW_ = fboH_ = 0;
    return ok;
}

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

void SceneRenderer::Cull(const std::vector<Instance>& in, MeshId mesh, const Mat4& viewProj, Vec3 eye,
                         std::vector<Instance>& out) {
    out.clear();
    auto planes = FrustumPlanes(viewProj);
    float r0 = meshes_[size_t(mesh)].BoundRadius();
    for (const Instance& i : in) {
        Vec3 c = i.model.Column(3);
        float s =
            std::max({i.model.Column(0).Length(), i.model.Column(1).Length(), i.model.Column(2).Length()});
        float r = r0 * s * 1.01f;
        // Past the fog, or too small to cover a pixel or two: not worth drawing.
        float d = (c - eye).Length();
        if (d - r > kFarCull || r < d * kTinyCull) continue;
        bool inside = true;
        for (const Plane& p : planes)
            if (p.a * c.x + p.b * c.y + p.c * c.z + p.d < -r) {
                inside = false;
                break;
            }
        if (inside) out.push_back(i);
    }
}

void SceneRenderer::ShadowPass(const SceneView& view, const DrawLists& statics, const DrawLists& moving) {
    Vec3 flatFwd{view.forward.x, 0, view.forward.z};
    flatFwd = flatFwd.LengthSq() > 1e-6f ? flatFwd.Normalized() : Vec3{0, 0, 1};
    Vec3 focus = Vec3{view.eye.x, 0, view.eye.z} + flatFwd * (kShadowRadius * 0.45f);
    // Whole shadow-map texels only, so the shadows do not shimmer as the view moves.
    Mat4 sunView = LookAt(kSunDir * 200.0f, {0, 0, 0}, {0, 1, 0});
    float texel = 2 * kShadowRadius / float(shadowSize_);
    Vec3 f = sunView.Point(focus);
    f.x = std::floor(f.x / texel) * texel;
    f.y = std::floor(f.y / texel) * texel;
    Mat4 shift = Mat4::Translate({-f.x, -f.y, 0});
    shadowMatrix_ = Ortho(kShadowRadius, kShadowRadius, 1.0f, 420.0f) * shift * sunView;

    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glViewport(0, 0, shadowSize_, shadowSize_);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    // Only the faces turned to the sun: half the triangles, and no acne on the lit side.
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    glCullFace(GL_BACK);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 3.0f);
    shadow_.Use();
    glUniformMatrix4fv(shadow_.Uniform("uViewProj"), 1, GL_FALSE, shadowMatrix_.data());
    auto planes = FrustumPlanes(shadowMatrix_);
    for (size_t m = 0; m < kMeshCount; ++m) {
        float r0 = meshes_[m].BoundRadius();
        scratch_.clear();
        for (const DrawLists* d : {&statics, &moving})
            for (const Instance& i : d->opaque[m]) {
                // Flat ground things cast no shadow worth drawing.
                if (i.material == float(Material::Asphalt) || i.material == float(Material::Grass) ||
                    i.material == float(Material::Marking) || i.material == float(Material::Pavement))
                    continue;
                Vec3 c = i.model.Column(3);
                float r = r0 * std::max({i.model.Column(0).Length(), i.model.Column(1).Length(),
                                         i.model.Column(2).Length()});
                bool inside = true;
                for (const Plane& p : planes)
                    if (p.a * c.x + p.b * c.y + p.c * c.z + p.d < -r) {
                        inside = false;
                        break;
                    }
                if (inside) scratch_.push_back(i);
            }
        meshes_[m].Draw(scratch_);
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void SceneRenderer::SkyPass(const SceneView& view) {
    Mat4 inv = (view.projection * view.view).Inverse();
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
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

void SceneRenderer::Render(const SceneView& view, const DrawLists& statics, const DrawLists& moving) {
    if (shadowOk_) ShadowPass(view, statics, moving);
    // A slow machine draws the 3D view smaller and stretches it; the UI stays sharp on top.
    int w = std::max(1, int(float(view.width) * view.scale)),
        h = std::max(1, int(float(view.height) * view.scale));
    bool scaled = view.scale < 0.999f && Target(w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, scaled ? fbo_ : 0);
    glViewport(0, 0, scaled ? w : view.width, scaled ? h : view.height);
    glClearColor(kHorizon.x, kHorizon.y, kHorizon.z, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    Mat4 viewProj = view.projection * view.view;
    scene_.Use();
    glUniformMatrix4fv(scene_.Uniform("uViewProj"), 1, GL_FALSE, viewProj.data());
    glUniformMatrix4fv(scene_.Uniform("uShadowMatrix"), 1, GL_FALSE, shadowMatrix_.data());
    SetVec3(scene_.Uniform("uCamPos"), view.eye);
    SetVec3(scene_.Uniform("uSunDir"), kSunDir);
    SetVec3(scene_.Uniform("uSunColor"), kSunColour);
    SetVec3(scene_.Uniform("uSkyColor"), kSkyAmbient);
    SetVec3(scene_.Uniform("uGroundColor"), kGroundBounce);
    SetVec3(scene_.Uniform("uFogColor"), kFog);
    glUniform1f(scene_.Uniform("uFogDensity"), kFogDensity);
    glUniform1f(scene_.Uniform("uTime"), view.time);
    glUniform1i(scene_.Uniform("uShadowOn"), shadowOk_ ? 1 : 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, shadowTex_);
    glUniform1i(scene_.Uniform("uShadowMap"), 0);

    // Our world is left-handed and the view mirrors Z, so front faces wind clockwise on screen.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
    glDisable(GL_BLEND);
    drawn_ = 0;
    // Nearest first, so the depth test rejects hidden surfaces before they are shaded.
    auto nearFirst = [&](const Instance& a, const Instance& b) {
        return (a.model.Column(3) - view.eye).LengthSq() < (b.model.Column(3) - view.eye).LengthSq();
    };
    for (size_t m = 0; m < kMeshCount; ++m) {
        std::vector<Instance> all;
        for (const DrawLists* d : {&statics, &moving}) {
            Cull(d->opaque[m], MeshId(m), viewProj, view.eye, scratch_);
            all.insert(all.end(), scratch_.begin(), scratch_.end());
        }
        std::sort(all.begin(), all.end(), nearFirst);
        drawn_ += all.size();
        meshes_[m].Draw(all);
    }

    // The sky where nothing solid was drawn: after the solids, so covered pixels are never shaded.
    SkyPass(view);
    scene_.Use();

    // See-through things last, farthest first, without writing depth.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    for (size_t m = 0; m < kMeshCount; ++m) {
        std::vector<Instance> all;
        for (const DrawLists* d : {&statics, &moving}) {
            Cull(d->transparent[m], MeshId(m), viewProj, view.eye, scratch_);
            all.insert(all.end(), scratch_.begin(), scratch_.end());
        }
        std::sort(all.begin(), all.end(), [&](const Instance& a, const Instance& b) {
            return (a.model.Column(3) - view.eye).LengthSq() > (b.model.Column(3) - view.eye).LengthSq();
        });
        drawn_ += all.size();
        meshes_[m].Draw(all);
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glFrontFace(GL_CCW);
    if (scaled) Present(view);
}

} // namespace cv::render
