/*
 * Hashes bytes one by one; empty input gives the starting value unchanged.
 */
#include "game/scenes/content/ContentHash.h"

namespace cv::content {

std::uint64_t Fnv1a64(std::string_view bytes) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    // Unsigned, so that bytes above 127 are not sign-extended before the XOR.
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 0x100000001b3ull;
    }
    return h;
}

} // namespace cv::content
