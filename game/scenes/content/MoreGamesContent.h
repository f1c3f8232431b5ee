#pragma once
// The catalogue of the maker's other games shown by the more-games panel (content/moregames.json).
#include <string>
#include <string_view>
#include <vector>

namespace cv::content {

struct MoreGamesRecord {
    std::string packageName; // the game's package on the store
    std::string icon;        // picture names the renderer draws itself
    std::string iconPressed;
};

struct MoreGamesContent {
    std::vector<MoreGamesRecord> games; // at least three: a draw shows three different games
    float changeTime = 0;               // seconds between two draws

    static MoreGamesContent Load(const std::string& path);
    static MoreGamesContent Parse(std::string_view text, const std::string& sourceName);

    static bool IsPackageName(std::string_view name);
};

} // namespace cv::content
