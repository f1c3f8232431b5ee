#pragma once
// OpenGL entry points. On the desktop, OpenGL 3.3 core: Mesa's libGL exports them directly, so no loader is
// needed. In the browser, WebGL2 through Emscripten's OpenGL ES 3.0 headers.
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/glcorearb.h>
#endif

namespace cv::render {
// Shaders are written once in GLSL 3.30 and given the ES 3.00 header where the context is ES.
#ifdef __EMSCRIPTEN__
inline constexpr bool kGlslEs = true;
#else
inline constexpr bool kGlslEs = false;
#endif
} // namespace cv::render
