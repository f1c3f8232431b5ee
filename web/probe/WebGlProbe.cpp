// Makes an SDL2 window with an OpenGL ES 3.0 (WebGL2) context in the page, clears it to a known colour and
// reads a pixel back, then reports what it found in window.webglProbe for the browser test to read.
#include <SDL.h>
#include <SDL_opengles2.h>
#include <emscripten/emscripten.h>

#include <GLES3/gl3.h>

#include <cstdio>
#include <string>

// clang-format off
EM_JS(void, ReportToPage,
      (int ok, const char* version, const char* renderer, int r, int g, int b, int w, int h, const char* error), {
    window.webglProbe = {
        ok: ok !== 0,
        version: UTF8ToString(version),
        renderer: UTF8ToString(renderer),
        pixel: [r, g, b],
        drawable: [w, h],
        error: UTF8ToString(error)
    };
});
// clang-format on

namespace {

// The pointers stay valid because the call into JavaScript is synchronous and UTF8ToString copies
// the text before it returns.
void Report(bool ok, const std::string& version, const std::string& renderer, int r, int g, int b, int w,
            int h, const std::string& error) {
    ReportToPage(ok, version.c_str(), renderer.c_str(), r, g, b, w, h, error.c_str());
}

// glGetString returns null on failure, and building a std::string from null is undefined, so null
// becomes an empty string.
std::string GlString(GLenum name) {
    const GLubyte* s = glGetString(name);
    return s ? reinterpret_cast<const char*>(s) : "";
}

} // namespace

// Returns 0 on failure as well; the outcome travels only through the report, with ok false and the
// failing call named in the error.
int main() {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        Report(false, "", "", 0, 0, 0, 0, 0, std::string("SDL_Init: ") + SDL_GetError());
        return 0;
    }
    // SDL reads these attributes when it creates the window and context, so they have to be set
    // first.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_Window* window = SDL_CreateWindow("probe", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 320, 180,
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) {
        Report(false, "", "", 0, 0, 0, 0, 0, std::string("SDL_CreateWindow: ") + SDL_GetError());
        return 0;
    }
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        Report(false, "", "", 0, 0, 0, 0, 0, std::string("SDL_GL_CreateContext: ") + SDL_GetError());
        return 0;
    }
    int w = 0, h = 0;
    // High-DPI output can make the drawable larger than 320 by 180; at a ratio of 2 it is 640 by
    // 360 and the pixel is read at (320, 180).
    SDL_GL_GetDrawableSize(window, &w, &h);
    glViewport(0, 0, w, h);
    // As bytes this colour is 51, 153, 102.
    glClearColor(0.2f, 0.6f, 0.4f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    unsigned char px[4] = {0, 0, 0, 0};
    // Read before the swap, after which the back buffer's contents are undefined.
    glReadPixels(w / 2, h / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
    GLenum err = glGetError();
    Report(err == GL_NO_ERROR, GlString(GL_VERSION), GlString(GL_RENDERER), px[0], px[1], px[2], w, h,
           err == GL_NO_ERROR ? "" : "GL error " + std::to_string(err));
    SDL_GL_SwapWindow(window);
    return 0;
}
