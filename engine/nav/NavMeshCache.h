#pragma once
// Navmesh tile data on disk, one file per content key, so a scene load can skip the Recast build.
// The file is untrusted input: one that is cut short, of another key, written by another build of the game or
// damaged is rejected with the reason (the caller deletes it and builds anew). Writes go to a temporary file
// that replaces the old one only when complete.
#include <optional>
#include <string>
#include <vector>

namespace cv {

class NavMeshCache {
  public:
    struct Entry {
        enum class Status { Missing, Ok, Rejected };
        Status status = Status::Missing;
        std::vector<unsigned char> data; // the tile data, when Ok
        std::string why;                 // when Rejected
    };

    // `build` names what wrote a file (BuildId() by default); a file of another build is rejected.
    explicit NavMeshCache(std::string directory, std::string build = {});

    std::string PathFor(const std::string& key) const;
    Entry Fetch(const std::string& key) const;
    // The data of a file Fetch accepts.
    std::optional<std::vector<unsigned char>> Load(const std::string& key) const;
    bool Store(const std::string& key, const unsigned char* data, size_t size) const;
    bool Remove(const std::string& key) const;

  private:
    std::string dir_;
    std::string build_;
};

} // namespace cv
