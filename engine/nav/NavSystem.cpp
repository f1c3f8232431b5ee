/*
 * Owns the navmesh together with the Detour query and crowd that work on it, and drives the
 * registered agents. SetMesh replaces all three as a set, and path and point lookups first pass
 * through Snap to turn a world position into a polygon and a point on it. Each frame runs in three
 * stages: agents prepare, the crowd moves in short substeps, then agents take up the result.
 * Agents are held as plain pointers, so one must unregister before it is destroyed.
 */
#include "engine/nav/NavSystem.h"

#include <DetourCrowd.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavMesh.h"

namespace cv {

namespace {
constexpr int kQueryNodes = 8192;
constexpr int kMaxPathPolys = 2048;
constexpr int kMaxStraight = 512;
constexpr float kMaxFrame = 0.25f; // a stalled frame must not fling agents through walls
constexpr float kMaxSubstep = 1.0f / 30.0f;

bool Finite(Vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
float Horizontal(Vec3 a, Vec3 b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}
} // namespace

float NavPath::Length() const {
    float l = 0;
    for (size_t i = 1; i < corners.size(); ++i)
        l += Distance(corners[i - 1], corners[i]);
    return l;
}

// Detour passes a polygon when it shares a bit with the include flags, so one whose flags are 0 is
// still left out.
NavSystem::NavSystem() {
    filter_.setIncludeFlags(0xffff);
    filter_.setExcludeFlags(0);
}

NavSystem::~NavSystem() {
    for (NavAgent* a : agents_)
        a->DetachFromSystem();
    agents_.clear();
    FreeDetour();
}

// The query and crowd point into the mesh, so this must run before mesh_ is replaced. Clearing the
// pointers makes a second call harmless and turns Ready() false.
void NavSystem::FreeDetour() {
    if (crowd_) dtFreeCrowd(crowd_);
    if (query_) dtFreeNavMeshQuery(query_);
    crowd_ = nullptr;
    query_ = nullptr;
}

bool NavSystem::Build(const NavGeometry& geometry, const NavBuildSettings& settings,
                      const std::string& cacheDir, const std::string& key) {
    bool cached = false;
    auto mesh = NavMesh::BuildCached(geometry, settings, cacheDir, key, &cached);
    // On failure the mesh installed earlier stays in use.
    if (!mesh) return false;
    bool ok = SetMesh(std::move(mesh));
    // Set after SetMesh, which resets it to false.
    fromCache_ = ok && cached;
    return ok;
}

bool NavSystem::SetMesh(std::unique_ptr<NavMesh> mesh) {
    // Agents let go of the old crowd while it still exists.
    for (NavAgent* a : agents_)
        a->ForgetCrowd();
    FreeDetour();
    mesh_ = std::move(mesh);
    fromCache_ = false;
    if (!mesh_ || !mesh_->Detour()) return false;
    query_ = dtAllocNavMeshQuery();
    crowd_ = dtAllocCrowd();
    // A radius of 0.6 gives the floor of 2.5, one of 1.5 gives 3.0.
    maxRadius_ = std::max(2.5f, mesh_->Settings().agentRadius * 2.0f);
    if (!query_ || dtStatusFailed(query_->init(mesh_->Detour(), kQueryNodes)) || !crowd_ ||
        !crowd_->init(kMaxAgents, maxRadius_, mesh_->Detour())) {
        Log::Error("Navigation: cannot set up the path query or the crowd");
        FreeDetour();
        return false;
    }
    return true;
}

// Searches a small box first and widens it fourfold, so nearby points stay cheap: a maxDistance of
// 50 tries half-widths 1, 4, 16 and 50. The box's corners reach past its half-width, hence the
// separate horizontal distance test. The negated comparison also refuses NaN.
bool NavSystem::Snap(Vec3 p, float maxDistance, dtPolyRef& ref, Vec3& out) {
    ref = 0;
    if (!query_ || !Finite(p) || !(maxDistance >= 0)) return false;
    float h = std::min(1.0f, std::max(maxDistance, 0.05f));
    for (;;) {
        const float ext[3] = {h, std::max(4.0f, h), h};
        const float c[3] = {p.x, p.y, p.z};
        float n[3];
        dtPolyRef r = 0;
        // Detour reports success even when the box holds no polygon, so the reference is tested
        // too.
        if (dtStatusSucceed(query_->findNearestPoly(c, ext, &filter_, &r, n)) && r) {
            Vec3 q{n[0], n[1], n[2]};
            if (Finite(q) && Horizontal(p, q) <= maxDistance + 1e-3f) {
                ref = r;
                out = q;
                return true;
            }
        }
        if (h >= maxDistance) return false;
        h = std::min(h * 4.0f, maxDistance);
    }
}

bool NavSystem::NearestPoint(Vec3 p, Vec3& out, float maxDistance) {
    dtPolyRef ref;
    return Snap(p, maxDistance, ref, out);
}

NavPath NavSystem::FindPath(Vec3 from, Vec3 to) {
    NavPath path;
    dtPolyRef a = 0, b = 0;
    Vec3 pa, pb;
    // The start must lie within 20 of the mesh horizontally, while the goal may be as far as 1e5.
    if (!Snap(from, 20.0f, a, pa) || !Snap(to, 1e5f, b, pb)) return path;
    polyBuf_.resize(kMaxPathPolys);
    int n = 0;
    dtStatus st = query_->findPath(a, b, &pa.x, &pb.x, &filter_, polyBuf_.data(), &n, kMaxPathPolys);
    if (dtStatusFailed(st) || n <= 0) return path;
    Vec3 end = pb;
    // Detour then returns the route to the polygon it got closest with. A search that runs out of
    // nodes or fills polyBuf_ also ends here and counts as partial.
    if (polyBuf_[static_cast<size_t>(n - 1)] != b) {
        // Unreachable: go to the point of the last reachable polygon nearest to the goal.
        float c[3];
        if (dtStatusSucceed(
                query_->closestPointOnPoly(polyBuf_[static_cast<size_t>(n - 1)], &pb.x, c, nullptr)))
            end = {c[0], c[1], c[2]};
        path.partial = true;
    }
    float straight[kMaxStraight * 3];
    int ns = 0;
    st = query_->findStraightPath(&pa.x, &end.x, polyBuf_.data(), n, straight, nullptr, nullptr, &ns,
                                  kMaxStraight, 0);
    if (dtStatusFailed(st) || ns <= 0) return path;
    path.corners.reserve(static_cast<size_t>(ns));
    for (int i = 0; i < ns; ++i)
        path.corners.push_back({straight[3 * i], straight[3 * i + 1], straight[3 * i + 2]});
    path.found = true;
    return path;
}

void NavSystem::Register(NavAgent* agent) {
    // A second entry would have the agent updated twice in a frame.
    if (std::find(agents_.begin(), agents_.end(), agent) == agents_.end()) agents_.push_back(agent);
}

void NavSystem::Unregister(NavAgent* agent) {
    agents_.erase(std::remove(agents_.begin(), agents_.end(), agent), agents_.end());
}

void NavSystem::FrameUpdate(float dt) {
    if (!crowd_ || !(dt > 0)) return;
    dt = std::min(dt, kMaxFrame);
    clock_ += dt;
    // Index loops: an agent's transform listener may enable or disable agents.
    for (size_t i = 0; i < agents_.size(); ++i)
        agents_[i]->BeforeCrowd(*this);
    // A dt of 0.25 gives ceil(7.5) = 8 steps of 0.03125 each.
    int steps = std::max(1, static_cast<int>(std::ceil(dt / kMaxSubstep)));
    float sub = dt / static_cast<float>(steps);
    for (int i = 0; i < steps; ++i)
        crowd_->update(sub, nullptr);
    for (size_t i = 0; i < agents_.size(); ++i)
        agents_[i]->AfterCrowd(*this, dt);
}

} // namespace cv
