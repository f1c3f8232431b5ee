#pragma once
// Navmesh tile data on disk, one file per content key, so a scene load can skip the Recast build.
// A file that is missing, truncated, of another key or corrupted reads as absent; writes go to a temporary
// file that replaces the old one only when complete.
#include <optional>
#include <string>
#include <vector>

namespace cv {

class NavMeshCache {
  public:
    explicit NavMeshCache(std::string directory) : dir_(std::move(directory)) {}

    std::string PathFor(const std::string& key) const;
    std::optional<std::vector<unsigned char>> Load(const std::string& key) const;
    bool Store(const std::string& key, const unsigned char* data, size_t size) const;

  private:
    std::string dir_;
};

} // namespace cv
