// The window mode of `cashvan` (declared in app/window/WindowMode.h; the headless build has WindowStub.cpp
// instead).
#include "app/window/WindowMode.h"

#include <exception>
#include <iostream>

#include "app/window/WindowApp.h"

namespace cv {

int RunWindow(const WindowOptions& opts) {
    try {
        window::WindowApp app(opts);
        return app.Run();
    } catch (const std::exception& e) {
        std::cerr << "cashvan: " << e.what() << "\n";
        return 1;
    }
}

} // namespace cv
