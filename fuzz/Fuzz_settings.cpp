// The settings loader: defaults plus a user override file. An input with a NUL byte is split there into
// defaults and override; without one, the whole input is an override of the shipped defaults (the case a
// player's hand-edited file meets).
#include <cstring>
#include <optional>

#include "fuzz/FuzzSupport.h"
#include "game/scenes/content/ContentError.h"
#include "game/scenes/content/SettingsContent.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string shipped = cv::fuzz::ShippedContent("settings.json");
    std::string_view text = cv::fuzz::AsText(data, size);
    std::string_view defaults = shipped;
    std::string_view user = text;
    if (auto cut = text.find('\0'); cut != std::string_view::npos) {
        defaults = text.substr(0, cut);
        user = text.substr(cut + 1);
    }
    try {
        auto s = cv::content::SettingsContent::Parse(defaults, "settings.json", user, "user-settings.json");
        (void)s.StorePageFor("com.example.game");
        for (auto unit : cv::content::AdUnitIds::kUnitNames)
            (void)s.adUnits.ForUnit(unit);
    } catch (const cv::content::ContentError&) {
    }
    return 0;
}
