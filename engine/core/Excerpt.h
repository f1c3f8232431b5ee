#pragma once
// Errors quote the input they refuse; a long input is cut, so that one error stays one readable line.
#include <cstddef>
#include <string>
#include <string_view>

namespace cv {

inline constexpr std::size_t kExcerptBytes = 200;

// `text` itself when short, else its first ~200 bytes (never splitting a UTF-8 character) and its length.
inline std::string Excerpt(std::string_view text, std::size_t max = kExcerptBytes) {
    if (text.size() <= max) return std::string(text);
    std::size_t cut = max;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return std::string(text.substr(0, cut)) + "... (" + std::to_string(text.size()) + " bytes in all)";
}

} // namespace cv
