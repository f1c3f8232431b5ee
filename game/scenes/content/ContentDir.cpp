#include "game/scenes/content/ContentDir.h"

#include <cstdlib>
#include <system_error>

namespace cv::content {

namespace {
// A folder only counts when it holds the world file, so a stray "content" folder is not taken.
bool HoldsContent(const std::filesystem::path& dir) {
    std::error_code ec;
    return std::filesystem::is_regular_file(dir / "world.json", ec);
}
} // namespace

std::filesystem::path ContentDirFor(const std::filesystem::path& executable) {
    if (!executable.empty()) {
        std::filesystem::path bin = executable.parent_path();
        for (const char* up : {"../content", "../../content"}) {
            std::filesystem::path dir = (bin / up).lexically_normal();
            if (HoldsContent(dir)) return dir;
        }
    }
    return std::filesystem::path(CASHVAN_SOURCE_DIR) / "content";
}

std::filesystem::path ContentDir() {
    if (const char* env = std::getenv("CASHVAN_CONTENT_DIR"); env && *env) return env;
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ContentDirFor(ec ? std::filesystem::path() : self);
}

} // namespace cv::content
