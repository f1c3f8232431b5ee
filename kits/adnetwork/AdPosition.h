/*
 * Maps banner positions to lowercase names and back, with parsing built on the naming function so
 * the two directions cannot disagree.
 */
#pragma once
#include <optional>
#include <string_view>

namespace kits {

// Where a banner sits on the screen.
enum class AdPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };

constexpr std::string_view AdPositionName(AdPosition position) {
    switch (position) {
    case AdPosition::Top:
        return "top";
    case AdPosition::Bottom:
        return "bottom";
    case AdPosition::TopLeft:
        return "topleft";
    case AdPosition::TopRight:
        return "topright";
    case AdPosition::BottomLeft:
        return "bottomleft";
    case AdPosition::BottomRight:
        return "bottomright";
    case AdPosition::Center:
        return "center";
    }
    // Reached only by a value outside the enumerators.
    return "unknown";
}

constexpr std::optional<AdPosition> ParseAdPosition(std::string_view name) {
    // A new position must be added to this list as well, or its name will not parse. Matching is
    // exact, so "Top" gives no result.
    for (AdPosition p : {AdPosition::Top, AdPosition::Bottom, AdPosition::TopLeft, AdPosition::TopRight,
                         AdPosition::BottomLeft, AdPosition::BottomRight, AdPosition::Center})
        if (AdPositionName(p) == name) return p;
    return std::nullopt;
}

} // namespace kits
