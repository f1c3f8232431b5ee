/*
 * GLSL source text for the scene, depth, sky and final image passes, held as string constants to
 * be compiled at run time. The two lit vertex stages, instanced and baked, write the same set of
 * outputs, so one fragment body serves both. That body has no version line and cannot compile
 * until SceneFragment puts the version and the MAT and SHADOW_TAPS defines in front of it. The
 * depth stages output position alone. The sky's vertex stage hands on vNdc, which both the sky and
 * the present fragment stages read.
 */
#pragma once
// GLSL sources of the 3D passes: the lit scene (with material patterns, sun shadow and fog), the shadow depth
// pass and the sky.
#include <string>

namespace cv::render::shaders {

// The attributes at locations 2 to 5 are the four columns of the instance's model matrix. Dividing
// each column by its squared length undoes the scale for normals: a scale of 2 on x gives (2,0,0)
// / 4 = (0.5,0,0), which is 1/2. This holds only for rotation times scale; a shear would tilt the
// normals, and a zero scale divides by zero. The result is not unit length, so the fragment stage
// normalises it. vParams is flat because its x can carry a material number, which must not be
// blended across a triangle.
inline constexpr const char* kSceneVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 iM0;
layout(location = 3) in vec4 iM1;
layout(location = 4) in vec4 iM2;
layout(location = 5) in vec4 iM3;
layout(location = 6) in vec4 iColor;
layout(location = 7) in vec4 iParams;
uniform mat4 uViewProj;
uniform mat4 uShadowMatrix;
out vec3 vWorld;
out vec3 vNormal;
out vec3 vLocal;
out vec4 vColor;
out vec4 vShadow;
flat out vec4 vParams;
void main() {
    mat4 model = mat4(iM0, iM1, iM2, iM3);
    vec4 world = model * vec4(aPos, 1.0);
    vWorld = world.xyz;
    // Rotation times scale has the inverse transpose R * S^-1: each column over its squared length.
    mat3 m = mat3(model);
    vNormal = mat3(m[0] / dot(m[0], m[0]), m[1] / dot(m[1], m[1]), m[2] / dot(m[2], m[2])) * aNormal;
    vLocal = aPos;
    vColor = iColor;
    vParams = iParams;
    vShadow = uShadowMatrix * world;
    gl_Position = uViewProj * world;
}
)";

// The baked static city: positions and normals already in world space, the instance's colour and material
// parameters per vertex. Same outputs as the instanced shader (vLocal is only read by the pad and beam
// patterns, which are never baked).
inline constexpr const char* kStaticVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 6) in vec4 aColor;
layout(location = 7) in vec4 aParams;
uniform mat4 uViewProj;
uniform mat4 uShadowMatrix;
out vec3 vWorld;
out vec3 vNormal;
out vec3 vLocal;
out vec4 vColor;
out vec4 vShadow;
flat out vec4 vParams;
void main() {
    vec4 world = vec4(aPos, 1.0);
    vWorld = aPos;
    vNormal = aNormal;
    vLocal = aPos;
    vColor = aColor;
    vParams = aParams;
    vShadow = uShadowMatrix * world;
    gl_Position = uViewProj * world;
}
)";

// Compiled once per material with MAT set to it, so that a pixel runs only its own material's code (a CPU
// rasteriser runs every branch a pixel block could take), and once with MAT -1 for mixed draws, which picks
// the material per instance. SHADOW_TAPS is 1 or 4.
inline constexpr const char* kSceneFragmentBody = R"(
#if MAT < 0
#define IS(m) (mat == m)
#else
#define IS(m) (MAT == m)
#endif
in vec3 vWorld;
in vec3 vNormal;
in vec3 vLocal;
in vec4 vColor;
in vec4 vShadow;
flat in vec4 vParams;
out vec4 fragColor;
uniform vec3 uCamPos;
uniform vec3 uSunDir;      // toward the sun
uniform vec3 uSunColor;
uniform vec3 uSkyColor;
uniform vec3 uGroundColor;
uniform vec3 uFogColor;
uniform float uFogDensity;
uniform float uTime;
uniform sampler2DShadow uShadowMap;
uniform int uShadowOn;

// A hash without sin: cheaper, and the same on every driver.
float hash(vec2 p) {
    vec3 q = fract(vec3(p.xyx) * 0.1031);
    q += dot(q, q.yzx + 33.33);
    return fract((q.x + q.y) * q.z);
}
float noise(vec2 p) {
    vec2 i = floor(p), f = fract(p);
    f = f * f * (3.0 - 2.0 * f);
    return mix(mix(hash(i), hash(i + vec2(1, 0)), f.x), mix(hash(i + vec2(0, 1)), hash(i + vec2(1, 1)), f.x), f.y);
}

float sunShadow(vec3 n) {
    if (uShadowOn == 0) return 1.0;
    vec3 p = vShadow.xyz / vShadow.w * 0.5 + 0.5;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    float bias = 0.0008 + 0.002 * (1.0 - clamp(dot(n, uSunDir), 0.0, 1.0));
#if SHADOW_TAPS == 1
    // One filtered tap: the sampler's own 2x2 comparison still softens the edge.
    return texture(uShadowMap, vec3(p.xy, p.z - bias));
#else
    vec2 texel = 1.0 / vec2(textureSize(uShadowMap, 0));
    // Four filtered taps (each already a 2x2 comparison) soften the edge at little cost.
    float s = 0.0;
    s += texture(uShadowMap, vec3(p.xy + vec2(-0.5, -0.5) * texel, p.z - bias));
    s += texture(uShadowMap, vec3(p.xy + vec2(0.5, -0.5) * texel, p.z - bias));
    s += texture(uShadowMap, vec3(p.xy + vec2(-0.5, 0.5) * texel, p.z - bias));
    s += texture(uShadowMap, vec3(p.xy + vec2(0.5, 0.5) * texel, p.z - bias));
    return s * 0.25;
#endif
}

vec3 fog(vec3 c) {
    float d = length(vWorld - uCamPos) * uFogDensity;
    return mix(c, uFogColor, 1.0 - exp(-d * d));
}

void main() {
#if MAT < 0
    int mat = int(vParams.x + 0.5);
#endif
    float pulse = vParams.y;
    float seed = vParams.z;
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    vec3 base = vColor.rgb;
    float alpha = vColor.a;
    float shine = 0.0;

    if (IS(5)) { // pad: bright rim, softer middle, slow pulse
        float rim = max(abs(vLocal.x), abs(vLocal.z)) * 2.0;
        float a = 0.35 + 0.65 * smoothstep(0.78, 0.96, rim);
        float wave = 0.85 + 0.15 * sin(uTime * 3.0 + seed);
        fragColor = vec4(fog(base * (1.15 + 0.25 * wave)), clamp(alpha * a * wave, 0.0, 1.0));
        return;
    }
    if (IS(6)) { // glow
        float w = 1.0 + pulse * 0.35 * sin(uTime * 7.0 + seed * 3.0);
        fragColor = vec4(fog(base * w), alpha);
        return;
    }
    if (IS(9)) { // beam: fades upward, with rising bands
        float h = clamp(vLocal.y + 0.5, 0.0, 1.0);
        float bands = 0.75 + 0.25 * sin(h * 18.0 - uTime * 4.0 + seed);
        float side = abs(n.y) > 0.5 ? 0.0 : 1.0;
        fragColor = vec4(fog(base * 1.2), alpha * (1.0 - h) * (1.0 - h) * bands * side);
        return;
    }
    if (IS(1)) { // building: window grid on the walls, darker roofs, a darker foot
        if (abs(n.y) < 0.5) {
            vec2 t = vec2(n.z, -n.x);
            vec2 uv = vec2(dot(vWorld.xz, t), vWorld.y - 0.6);
            vec2 cell = uv / vec2(3.0, 3.3);
            vec2 f = fract(cell);
            float win = step(0.2, f.x) * step(f.x, 0.8) * step(0.3, f.y) * step(f.y, 0.86) * step(1.0, cell.y);
            float lit = step(0.8, hash(floor(cell) + seed * 7.31));
            vec3 glass = mix(vec3(0.2, 0.27, 0.36), vec3(1.0, 0.88, 0.6), lit * 0.55);
            base = mix(base, glass, win);
            shine = win * 0.7;
            base *= 0.72 + 0.28 * smoothstep(0.0, 7.0, vWorld.y);
        } else {
            base *= 0.78;
        }
    } else if (IS(2)) { // asphalt
        base *= 0.88 + 0.2 * noise(vWorld.xz * 1.7) * noise(vWorld.xz * 0.23 + 3.0);
    } else if (IS(3)) { // grass
        base *= 0.82 + 0.3 * noise(vWorld.xz * 0.15) + 0.08 * noise(vWorld.xz * 3.0);
    } else if (IS(4)) { // pavement slabs
        vec2 f = fract(vWorld.xz / 1.6);
        float joint = max(step(f.x, 0.04), step(f.y, 0.04));
        base *= (1.0 - 0.12 * joint) * (0.94 + 0.08 * hash(floor(vWorld.xz / 1.6)));
    } else if (IS(7)) { // glass
        shine = 1.0;
    } else if (IS(8)) { // paint
        shine = 0.45;
    } else if (IS(10)) { // road paint, a little worn
        base *= 0.86 + 0.14 * noise(vWorld.xz * 4.0);
    }

    float ndl = dot(n, uSunDir);
    float sh = ndl > 0.0 ? sunShadow(n) : 0.0;
    float diffuse = max(ndl, 0.0) * sh;
    vec3 hemi = mix(uGroundColor, uSkyColor, n.y * 0.5 + 0.5);
    vec3 colour = base * (hemi * 0.62 + uSunColor * diffuse * 0.85);
    if (shine > 0.0) {
        vec3 v = normalize(uCamPos - vWorld);
        vec3 h = normalize(v + uSunDir);
        float highlight = pow(max(dot(n, h), 0.0), 48.0) * sh;
        float fres = pow(1.0 - max(dot(n, v), 0.0), 3.0);
        colour += uSunColor * highlight * shine * 0.9 + uSkyColor * fres * shine * 0.35;
    }
    fragColor = vec4(fog(colour), alpha);
}
)";

// The defines must precede the body, and the version line must precede them both. With a material
// of 0 or more, IS(m) compares two constants; with -1 it tests vParams.x rounded to the nearest
// whole number. Pads, glows and beams return early, so they get fog but no sunlight or shadow. On
// building walls a cell is 3 wide and 3.3 high, counted from y = 0.6, and row 0 stays blank: at y
// = 5.2 the row is 4.6 / 3.3 = 1.39, and 0.39 lies between 0.3 and 0.86, so glass can show there.
inline std::string SceneFragment(int material, int shadowTaps) {
    // Any tap count other than 1 becomes 4, the only two cases the body has, so 0 or 2 also gives
    // four taps. The shadow bias grows as the surface turns from the sun: 0.0008 facing it, 0.0018
    // at a cosine of 0.5, nearly 0.0028 at grazing angles. Points outside the shadow map count as
    // lit.
    return "#version 330 core\n#define MAT " + std::to_string(material) + "\n#define SHADOW_TAPS " +
           std::to_string(shadowTaps == 1 ? 1 : 4) + "\n" + kSceneFragmentBody;
}

// The matrix columns sit at the same locations as in kSceneVertex, so one instance layout can feed
// both. The lit pass maps vShadow from -1..1 to 0..1 itself, so uViewProj here has to equal its
// uShadowMatrix, without that mapping built in; otherwise the lookup would miss the stored depths.
inline constexpr const char* kShadowVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 2) in vec4 iM0;
layout(location = 3) in vec4 iM1;
layout(location = 4) in vec4 iM2;
layout(location = 5) in vec4 iM3;
uniform mat4 uViewProj;
void main() { gl_Position = uViewProj * mat4(iM0, iM1, iM2, iM3) * vec4(aPos, 1.0); }
)";

// Baked positions are already in world space, so no model matrix is applied; feeding it unit
// meshes would pile them up at the origin.
inline constexpr const char* kStaticShadowVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
uniform mat4 uViewProj;
void main() { gl_Position = uViewProj * vec4(aPos, 1.0); }
)";

// Depth is written without any fragment code, so main stays empty. Alpha is not looked at:
// whatever is drawn with this casts a solid shadow.
inline constexpr const char* kShadowFragment = R"(#version 330 core
void main() {}
)";

inline constexpr const char* kSkyVertex = R"(#version 330 core
out vec2 vNdc;
void main() {
    vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2) * 2.0 - 1.0;
    vNdc = p;
    gl_Position = vec4(p, 0.9999, 1.0);
}
)";

// Each pixel is unprojected at the near and far planes, and the difference gives the view ray, so
// uInvViewProj must be the inverse of the full view-projection. The tight sun term falls to about
// a tenth 5 degrees off centre. Adding 0.12 to t keeps the cloud coordinates bounded near the
// horizon, where the clouds also fade out. The three noise weights add up to 1, which the 0.52 and
// 0.78 cloud thresholds rely on. Clouds are mixed in last, so they cover the sun.
inline constexpr const char* kSkyFragment = R"(#version 330 core
in vec2 vNdc;
out vec4 fragColor;
uniform mat4 uInvViewProj;
uniform vec3 uSunDir;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uGroundHaze;
uniform float uTime;
// A hash without sin: cheaper, and the same on every driver.
float hash(vec2 p) {
    vec3 q = fract(vec3(p.xyx) * 0.1031);
    q += dot(q, q.yzx + 33.33);
    return fract((q.x + q.y) * q.z);
}
float noise(vec2 p) {
    vec2 i = floor(p), f = fract(p);
    f = f * f * (3.0 - 2.0 * f);
    return mix(mix(hash(i), hash(i + vec2(1, 0)), f.x), mix(hash(i + vec2(0, 1)), hash(i + vec2(1, 1)), f.x), f.y);
}
void main() {
    vec4 a = uInvViewProj * vec4(vNdc, -1.0, 1.0);
    vec4 b = uInvViewProj * vec4(vNdc, 1.0, 1.0);
    vec3 dir = normalize(b.xyz / b.w - a.xyz / a.w);
    float t = dir.y;
    vec3 c = mix(uHorizon, uZenith, smoothstep(0.0, 0.55, t));
    c = mix(c, uGroundHaze, smoothstep(0.0, -0.25, t));
    float s = max(dot(dir, uSunDir), 0.0);
    c += vec3(1.0, 0.9, 0.7) * (pow(s, 600.0) * 2.0 + pow(s, 12.0) * 0.18);
    if (t > 0.01) {
        vec2 uv = dir.xz / (t + 0.12) * 1.6 + vec2(uTime * 0.004, 0.0);
        float cl = noise(uv) * 0.55 + noise(uv * 2.3) * 0.3 + noise(uv * 5.1) * 0.15;
        float k = smoothstep(0.52, 0.78, cl) * smoothstep(0.01, 0.25, t) * 0.75;
        c = mix(c, vec3(0.98, 0.98, 1.0), k);
    }
    fragColor = vec4(c, 1.0);
}
)";

// Pairs with kSkyVertex for vNdc, turning -1..1 into texture coordinates 0..1. These do not depend
// on size, so an image smaller than the target is stretched to fill it. Alpha is forced to 1, so
// whatever blending left in the image's alpha is not passed on.
inline constexpr const char* kPresentFragment = R"(#version 330 core
in vec2 vNdc;
out vec4 fragColor;
uniform sampler2D uImage;
void main() { fragColor = vec4(texture(uImage, vNdc * 0.5 + 0.5).rgb, 1.0); }
)";

} // namespace cv::render::shaders
