#pragma once
// A single-tile Detour navmesh, built with Recast from walkable triangles and obstacle boxes, or loaded from
// the tile data a previous build wrote to the cache.
#include <memory>
#include <string>

#include "engine/core/Math.h"
#include "engine/nav/NavGeometry.h"

class dtNavMesh;

namespace cv {

class NavMesh {
  public:
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;
    ~NavMesh();

    // Null on failure, with the reason in *error (also logged).
    static std::unique_ptr<NavMesh> Build(const NavGeometry& geometry, const NavBuildSettings& settings,
                                          std::string* error = nullptr);
    // Loads cacheDir's file for the key when present and valid, else builds and stores it there; a file that
    // is not used is deleted first, with one error line.
    // An empty key uses geometry.Hash(settings); a key of the caller's must change whenever the input does.
    static std::unique_ptr<NavMesh> BuildCached(const NavGeometry& geometry, const NavBuildSettings& settings,
                                                const std::string& cacheDir, const std::string& key = {},
                                                bool* loadedFromCache = nullptr,
                                                std::string* error = nullptr);
    // Takes a copy of serialised tile data (as TileData gives), checked before Detour sees it; null when the
    // data is not a valid tile, with the reason in *why.
    static std::unique_ptr<NavMesh> FromTileData(const unsigned char* data, size_t size,
                                                 const NavBuildSettings& settings,
                                                 std::string* why = nullptr);

    dtNavMesh* Detour() const { return mesh_; }
    const NavBuildSettings& Settings() const { return settings_; }
    const unsigned char* TileData() const;
    size_t TileDataSize() const;
    int PolyCount() const;
    Vec3 BoundsMin() const;
    Vec3 BoundsMax() const;

  private:
    NavMesh() = default;
    dtNavMesh* mesh_ = nullptr;
    NavBuildSettings settings_;
};

} // namespace cv
