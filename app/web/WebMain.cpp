// The player's page: the game in the page's canvas. Saves live in the browser's persistent storage, which is
// read back before the game starts and written after every committed change; the page's own manners (tab
// hidden, portrait, the Back gesture) arrive as the window events and keys the desktop window knows.
#include <SDL.h>
#include <emscripten/emscripten.h>

#include <cstdio>
#include <cstdlib>
#include <exception>

#include "app/window/WindowApp.h"
#include "app/window/WindowMode.h"
#include "engine/input/Input.h"
#include "engine/input/InputModel.h"

namespace {

// Where the page mounts the browser's persistent storage.
constexpr const char* kDataDir = "/data";

cv::window::WindowApp* gApp = nullptr; // lives as long as the page

void PushWindowEvent(Uint8 which) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = which;
    e.window.windowID = 1;
    SDL_PushEvent(&e);
}

void PushKey(SDL_Keycode key, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = key;
    e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    SDL_PushEvent(&e);
}

} // namespace

extern "C" {

// The page covers the game (portrait) or shows it again: the same pause as a minimised window.
EMSCRIPTEN_KEEPALIVE void cashvan_web_cover(int covered) {
    PushWindowEvent(covered ? SDL_WINDOWEVENT_MINIMIZED : SDL_WINDOWEVENT_RESTORED);
}

// The device's tilt as an accelerometer reads it, in units of gravity (the page turns the orientation angles
// into that).
EMSCRIPTEN_KEEPALIVE void cashvan_web_tilt(float x, float y, float z) {
    cv::Input::Model().SetTilt(x, y, z);
}

// The browser's Back gesture: the game's Back key.
EMSCRIPTEN_KEEPALIVE void cashvan_web_back() {
    PushKey(SDLK_ESCAPE, true);
    PushKey(SDLK_ESCAPE, false);
}
}

// The page has read the saves back into the data folder before main runs.
int main() {
    setenv("CASHVAN_CONTENT_DIR", "/content", 0);
    try {
        cv::WindowOptions opts;
        opts.dataDir = kDataDir;
        // A screen touched with a finger and nothing that hovers: a phone or tablet, with no keys to name.
        opts.hasKeyboard =
            EM_ASM_INT({ return matchMedia('(hover: none) and (pointer: coarse)').matches ? 0 : 1; }) != 0;
        gApp = new cv::window::WindowApp(opts);
        int code = gApp->Run();
        if (code != 0) std::fprintf(stderr, "cashvan: the game did not start (code %d)\n", code);
        return code;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "cashvan: %s\n", e.what());
        return 1;
    }
}
