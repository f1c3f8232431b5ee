#pragma once
// Detour trusts tile data completely: a count or an index that points outside the data makes it read and
// write out of bounds. Tile data read from disk is checked here, every count and offset of its header against
// its size and every index against what it indexes, before Detour sees it.
#include <cstddef>
#include <string>

namespace cv {

class NavTileCheck {
  public:
    // True when the data is one whole single-tile mesh that Detour can take; else false with the reason.
    static bool Check(const unsigned char* data, std::size_t size, std::string& why);
};

} // namespace cv
