// The more-games catalogue loader on arbitrary text: validated content or ContentError, nothing else.
#include "fuzz/FuzzSupport.h"
#include "game/scenes/content/ContentError.h"
#include "game/scenes/content/MoreGamesContent.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        (void)cv::content::MoreGamesContent::Parse(cv::fuzz::AsText(data, size), "moregames.json");
    } catch (const cv::content::ContentError&) {
    }
    return 0;
}
