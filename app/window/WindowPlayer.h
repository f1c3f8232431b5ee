#pragma once
// Something that plays the window in a person's place, once a frame before the window reads its events: the
// test build's script player (app/window/testplay). The player's own program has none; the window only knows
// this interface and asks the hook for one, and only the test build's program installs a hook, so nothing of
// the test players reaches the program a player runs.
#include <SDL.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace cv {
class Engine;
}

namespace cv::window {

// A notice the window draws over the game (the paused notice, the help key's hint).
struct WindowNotice {
    std::string text;
    Vec2 min, max; // reference pixels
};

// What the window lets a player do and see besides the engine.
struct WindowPlayerHost {
    Engine* engine = nullptr;
    std::function<Vec2(Vec2 canvas)> canvasToWindow;
    std::function<void(const std::string&)> requestShot;
    std::function<const std::vector<WindowNotice>&()> notices; // as last drawn
    std::function<void(int w, int h)> resize;
    std::function<Vec2()> windowSize;
    std::function<Uint32()> windowFlags;
    std::function<bool()> waiting; // back from the background, paused until a press
    Uint32 windowId = 0;
};

class WindowPlayer {
  public:
    // Window events a player sends carry this in data1, so the window tells them from its own.
    static constexpr Sint32 kPlayerEvent = 0x43565453;
    enum class State { Running, Finished, Failed };

    virtual ~WindowPlayer() = default;
    // `now` is real time in seconds.
    virtual State Step(Engine& engine, double now) = 0;
    // Why it failed, once Step said Failed.
    virtual const std::string& Error() const = 0;
    // Where to save the frame it failed on; empty when not asked for.
    virtual const std::string& FailShot() const = 0;
};

struct WindowPlayerHook {
    // Whether this run is to be played by a player (asked before the window opens: the window then leaves
    // out what only a person needs).
    std::function<bool()> wanted;
    std::function<std::unique_ptr<WindowPlayer>(WindowPlayerHost)> make;
};

// Installed once, before main, by a program that links a player in.
void SetWindowPlayerHook(WindowPlayerHook hook);
// The installed hook, or null.
const WindowPlayerHook* GetWindowPlayerHook();

} // namespace cv::window
