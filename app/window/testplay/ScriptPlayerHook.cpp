// Links the script player into the program it is part of: with $CASHVAN_SCRIPT naming a script, the window
// is played by it. Only the test build's program carries this file.
#include <cstdlib>
#include <memory>

#include "app/window/WindowPlayer.h"
#include "app/window/testplay/LayoutDump.h"
#include "app/window/testplay/TestScript.h"

namespace cv::window {
namespace {

const char* ScriptPath() {
    const char* path = std::getenv("CASHVAN_SCRIPT");
    return path && *path ? path : nullptr;
}

std::unique_ptr<WindowPlayer> MakeScriptPlayer(WindowPlayerHost host) {
    TestScript::Host h;
    h.canvasToWindow = host.canvasToWindow;
    h.requestShot = host.requestShot;
    h.writeLayout = [engine = host.engine, notices = host.notices](const std::string& file) {
        WriteLayout(*engine, file, notices());
    };
    h.resize = host.resize;
    h.windowSize = host.windowSize;
    h.windowFlags = host.windowFlags;
    h.waiting = host.waiting;
    h.windowId = host.windowId;
    return std::make_unique<TestScript>(TestScript::FromFile(ScriptPath(), std::move(h)));
}

const bool kInstalled = [] {
    SetWindowPlayerHook({[] { return ScriptPath() != nullptr; }, MakeScriptPlayer});
    return true;
}();

} // namespace
} // namespace cv::window
