// The window mode of `cashvan` (declared in app/WindowMode.h; the headless build has a stub instead).
#include "app/WindowMode.h"

#include <exception>
#include <iostream>

#include "render/WindowApp.h"

namespace cv {

int RunWindow(const WindowOptions& opts) {
    try {
        render::WindowApp app(opts);
        return app.Run();
    } catch (const std::exception& e) {
        std::cerr << "cashvan: " << e.what() << "\n";
        return 1;
    }
}

} // namespace cv
