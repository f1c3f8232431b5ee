/*
 * Reads the back buffer into memory, flips its rows and writes them out in the format chosen by
 * the path's ending. It needs a current GL context and must run before the buffers are swapped.
 */
#include "render/Screenshot.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include <stb_image_write.h>

#include "render/Gl.h"

namespace cv::render {

void SaveScreenshot(const std::string& path, int width, int height) {
    std::vector<unsigned char> px(size_t(width) * size_t(height) * 3);
    // The default alignment of 4 would pad a 5 pixel row from 15 bytes to 16 and overrun px.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, px.data());
    // OpenGL's rows run bottom up; files run top down.
    std::vector<unsigned char> rows(px.size());
    size_t stride = size_t(width) * 3;
    for (int y = 0; y < height; ++y)
        std::copy_n(px.begin() + std::ptrdiff_t(size_t(y) * stride), stride,
                    rows.begin() + std::ptrdiff_t(size_t(height - 1 - y) * stride));
    std::error_code ec;
    auto parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    bool ok = false;
    if (path.size() > 4 && path.compare(path.size() - 4, 4, ".ppm") == 0) {
        if (FILE* f = std::fopen(path.c_str(), "wbe")) {
            std::fprintf(f, "P6\n%d %d\n255\n", width, height);
            ok = std::fwrite(rows.data(), 1, rows.size(), f) == rows.size();
            // fclose stands first so the file is closed even after a short write, and its own
            // result counts because buffered data may fail to be written there.
            ok = std::fclose(f) == 0 && ok;
        }
    } else {
        ok = stbi_write_png(path.c_str(), width, height, 3, rows.data(), int(stride)) != 0;
    }
    if (!ok) throw std::runtime_error("the screenshot could not be written to " + path);
}

} // namespace cv::render
