#pragma once
// Navigation of one scene: the navmesh, a query object for paths and nearest points, and the dtCrowd that
// moves every enabled NavAgent. Stepped once per frame with the scaled frame time, so a time scale of 0
// freezes agents.
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Scene.h"
#include "engine/nav/NavGeometry.h"

class dtCrowd;

namespace cv {

class NavAgent;
class NavMesh;

struct NavPath {
    std::vector<Vec3> corners; // from the start (snapped to the mesh) to the end, straight-line corners
    bool found = false;
    bool partial = false; // the goal is unreachable: the path ends at the reachable point nearest to it
    float Length() const;
};

class NavSystem : public SceneSystem {
  public:
    static constexpr int kMaxAgents = 64;

    NavSystem();
    ~NavSystem() override;
    NavSystem(const NavSystem&) = delete;
    NavSystem& operator=(const NavSystem&) = delete;

    // Builds (or loads from cacheDir, see NavMesh::BuildCached) and installs the mesh; false when no mesh
    // came out.
    bool Build(const NavGeometry& geometry, const NavBuildSettings& settings,
               const std::string& cacheDir = {}, const std::string& key = {});
    // Installs a mesh; agents already in the crowd are placed again on it.
    bool SetMesh(std::unique_ptr<NavMesh> mesh);
    bool Ready() const { return crowd_ != nullptr; }
    const NavMesh* Mesh() const { return mesh_.get(); }
    bool LoadedFromCache() const { return fromCache_; }

    // Nearest point of the mesh no further than maxDistance (horizontally); false when there is none.
    bool NearestPoint(Vec3 p, Vec3& out, float maxDistance = 50.0f);
    // Straight path from the mesh point nearest `from` toward `to`; an unreachable goal gives a partial path.
    NavPath FindPath(Vec3 from, Vec3 to);

    void FrameUpdate(float dt) override;

    // Used by NavAgent.
    dtCrowd* Crowd() const { return crowd_; }
    dtNavMeshQuery* Query() const { return query_; }
    const dtQueryFilter* Filter() const { return &filter_; }
    bool Snap(Vec3 p, float maxDistance, dtPolyRef& ref, Vec3& out);
    double Clock() const { return clock_; }
    void Register(NavAgent* agent);
    void Unregister(NavAgent* agent);
    size_t AgentCount() const { return agents_.size(); }
    float MaxAgentRadius() const { return maxRadius_; }

  private:
    void FreeDetour();

    std::unique_ptr<NavMesh> mesh_;
    dtNavMeshQuery* query_ = nullptr;
    dtCrowd* crowd_ = nullptr;
    dtQueryFilter filter_;
    std::vector<NavAgent*> agents_;
    std::vector<dtPolyRef> polyBuf_;
    double clock_ = 0;
    float maxRadius_ = 0;
    bool fromCache_ = false;
};

} // namespace cv
