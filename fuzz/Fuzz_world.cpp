// The world loader on arbitrary text: it either returns validated content or throws ContentError.
// Any other exception escapes and libFuzzer reports it, as it does for crashes and sanitizer faults.
#include "fuzz/FuzzSupport.h"
#include "game/scenes/content/ContentError.h"
#include "game/scenes/content/WorldContent.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        auto world = cv::content::WorldContent::Parse(cv::fuzz::AsText(data, size), "world.json");
        (void)world.ObjectiveTexts();
    } catch (const cv::content::ContentError&) {
    }
    return 0;
}
