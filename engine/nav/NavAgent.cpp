#include "engine/nav/NavAgent.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Scene.h"
#include "engine/nav/NavSystem.h"

namespace cv {

namespace {
constexpr float kPlaceReach =
    2.0f; // how far off the mesh (beyond the radius) an object may stand to be placed
constexpr float kTargetReach = 1e5f; // a destination anywhere snaps to the nearest mesh point
constexpr float kSlideReach =
    3.0f; // a target that moved less than this slides the path end instead of replanning
constexpr double kReplanInterval =
    0.5; // at most one full replan per half second while a path is being followed
constexpr float kMinSpeed = 1e-3f;
constexpr float kArrive = 0.1f; // Detour only eases toward a goal; this close, the agent halts

bool Finite(Vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
float Horizontal(Vec3 a, Vec3 b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}
Vec3 V(const float* p) {
    return {p[0], p[1], p[2]};
}
bool Waiting(unsigned char state) {
    return state == DT_CROWDAGENT_TARGET_REQUESTING || state == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
           state == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}
} // namespace

NavAgent::~NavAgent() {
    RemoveFromCrowd();
    if (system_) system_->Unregister(this);
}

NavSystem* NavAgent::FindSystem() {
    if (system_) return system_;
    GameObject* go = gameObject();
    Scene* scene = go ? go->GetScene() : nullptr;
    system_ = scene ? scene->System<NavSystem>() : nullptr;
    if (system_) system_->Register(this);
    return system_;
}

void NavAgent::OnEnable() {
    if (crowdIndex_ < 0) yawDeg_ = transform().EulerAngles().y;
    FindSystem();
}

void NavAgent::OnDisable() {
    RemoveFromCrowd();
    if (system_) system_->Unregister(this);
    system_ = nullptr;
    hasDestination_ = targetDirty_ = holding_ = false;
}

void NavAgent::RemoveFromCrowd() {
    if (crowdIndex_ >= 0 && system_ && system_->Crowd()) system_->Crowd()->removeAgent(crowdIndex_);
    crowdIndex_ = -1;
}

dtCrowdAgentParams NavAgent::MakeParams(float maxRadius) const {
    dtCrowdAgentParams p{};
    p.radius = std::clamp(radius_, 0.05f, maxRadius);
    p.height = height_;
    p.maxAcceleration = acceleration_;
    p.maxSpeed = std::max(std::min(speed_, brakeCap_), kMinSpeed);
    p.collisionQueryRange = p.radius * 12.0f;
    p.pathOptimizationRange = p.radius * 30.0f;
    p.separationWeight = 2.0f;
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                    DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
    p.obstacleAvoidanceType = 0;
    p.queryFilterType = 0;
    p.userData = nullptr;
    return p;
}

bool NavAgent::Place(NavSystem& sys, Vec3 at) {
    if (!sys.Ready() || !Finite(at)) return false;
    dtPolyRef ref;
    Vec3 p;
    if (!sys.Snap(at - Vec3{0, baseOffset_, 0}, radius_ + kPlaceReach, ref, p)) return false;
    dtCrowdAgentParams params = MakeParams(sys.MaxAgentRadius());
    int idx = sys.Crowd()->addAgent(&p.x, &params);
    pushedSpeed_ = std::min(speed_, brakeCap_);
    if (idx < 0) {
        if (!reportedFull_) Log::Error("Navigation: no room in the crowd for " + gameObject()->Name());
        reportedFull_ = true;
        return false;
    }
    reportedFull_ = false;
    if (sys.Crowd()->getAgent(idx)->state == DT_CROWDAGENT_STATE_INVALID) {
        sys.Crowd()->removeAgent(idx);
        return false;
    }
    crowdIndex_ = idx;
    holding_ = false;
    targetDirty_ = hasDestination_;
    lastPlan_ = -1e9;
    lastWritten_ = transform().Position();
    yawDeg_ = transform().EulerAngles().y;
    if (stopped_) {
        const float zero[3] = {0, 0, 0};
        sys.Crowd()->requestMoveVelocity(idx, zero);
    }
    return true;
}

void NavAgent::PushParams() {
    if (crowdIndex_ < 0 || !system_ || !system_->Crowd()) return;
    dtCrowdAgentParams params = MakeParams(system_->MaxAgentRadius());
    system_->Crowd()->updateAgentParameters(crowdIndex_, &params);
    pushedSpeed_ = std::min(speed_, brakeCap_);
}

void NavAgent::SetSpeed(float v) {
    v = std::isfinite(v) && v > 0 ? v : 0;
    if (v == speed_) return; // chasers set it every frame
    speed_ = v;
    PushParams();
}
void NavAgent::SetAcceleration(float a) {
    acceleration_ = std::isfinite(a) && a > 0 ? a : 0;
    PushParams();
}
void NavAgent::SetRadius(float r) {
    radius_ = std::isfinite(r) && r > 0.05f ? r : 0.05f;
    PushParams();
}
void NavAgent::SetHeight(float h) {
    height_ = std::isfinite(h) && h > 0.1f ? h : 0.1f;
    PushParams();
}

bool NavAgent::SetDestination(Vec3 target) {
    if (!IsActiveAndEnabled() || !Finite(target)) return false;
    NavSystem* sys = FindSystem();
    if (hasDestination_ && (target - requested_).LengthSq() < 1e-8f) return true;
    requested_ = target;
    hasDestination_ = true;
    targetDirty_ = true;
    holding_ = holding_ && crowdIndex_ >= 0;
    if (!sys || !sys->Ready()) return false;
    if (crowdIndex_ < 0) Place(*sys, transform().Position());
    if (crowdIndex_ < 0) {
        // Not on the mesh yet: the request waits, the reported destination is already the snapped one.
        dtPolyRef ref;
        return sys->Snap(target, kTargetReach, ref, destination_);
    }
    return ApplyTarget(*sys);
}

bool NavAgent::ApplyTarget(NavSystem& sys) {
    targetDirty_ = false;
    dtPolyRef ref;
    Vec3 p;
    if (!sys.Snap(requested_, kTargetReach, ref, p)) return false; // no mesh at all
    destination_ = p;
    if (stopped_ || crowdIndex_ < 0) {
        targetDirty_ = crowdIndex_ < 0;
        return true;
    }
    dtCrowd* crowd = sys.Crowd();
    dtCrowdAgent* ag = crowd->getEditableAgent(crowdIndex_);
    if (!ag || !ag->active) return true;
    if (Horizontal(V(ag->npos), p) <= std::max(stoppingDistance_, kArrive)) {
        if (!holding_) {
            const float zero[3] = {0, 0, 0};
            crowd->requestMoveVelocity(crowdIndex_, zero);
            holding_ = true;
        }
        return true;
    }
    if (Waiting(ag->targetState)) {
        targetDirty_ = true; // the plan in flight lands first; a new request now would throw it away
        return true;
    }
    // A chased target moves a little every frame: slide the end of the path rather than search again.
    if (ag->targetState == DT_CROWDAGENT_TARGET_VALID && !holding_ &&
        Horizontal(V(ag->corridor.getTarget()), p) < kSlideReach &&
        ag->corridor.moveTargetPosition(&p.x, sys.Query(), sys.Filter()) &&
        Horizontal(V(ag->corridor.getTarget()), p) < 0.05f) {
        ag->targetRef = ag->corridor.getLastPoly();
        dtVcopy(ag->targetPos, &p.x);
        return true;
    }
    // Otherwise a full search, but not more often than the interval while there is a path to go on with (or
    // the agent stands at the end of one): an unreachable chased target would cost a whole-mesh search every
    // frame.
    if ((ag->targetState == DT_CROWDAGENT_TARGET_VALID || holding_) &&
        sys.Clock() - lastPlan_ < kReplanInterval) {
        targetDirty_ = true;
        return true;
    }
    crowd->requestMoveTarget(crowdIndex_, ref, &p.x);
    lastPlan_ = sys.Clock();
    holding_ = false;
    return true;
}

Vec3 NavAgent::Destination() const {
    return hasDestination_ ? destination_ : transform().Position();
}

void NavAgent::ResetPath() {
    hasDestination_ = targetDirty_ = holding_ = false;
    if (crowdIndex_ >= 0 && system_ && system_->Crowd()) {
        const float zero[3] = {0, 0, 0};
        system_->Crowd()->requestMoveVelocity(crowdIndex_, zero);
    }
}

void NavAgent::SetStopped(bool stopped) {
    if (stopped == stopped_) return;
    stopped_ = stopped;
    if (crowdIndex_ < 0 || !system_ || !system_->Crowd()) return;
    if (stopped) {
        // A zero target velocity halts it; clearing the target alone would leave it drifting.
        const float zero[3] = {0, 0, 0};
        system_->Crowd()->requestMoveVelocity(crowdIndex_, zero);
        holding_ = false;
        return;
    }
    lastPlan_ = -1e9;
    if (hasDestination_) ApplyTarget(*system_);
}

bool NavAgent::Warp(Vec3 pos) {
    if (!IsActiveAndEnabled() || !Finite(pos)) return false;
    NavSystem* sys = FindSystem();
    if (!sys || !sys->Ready()) return false;
    dtPolyRef ref;
    Vec3 p;
    if (!sys->Snap(pos - Vec3{0, baseOffset_, 0}, radius_ + kPlaceReach, ref, p)) return false;
    RemoveFromCrowd();
    transform().SetPosition(p + Vec3{0, baseOffset_, 0});
    if (!Place(*sys, transform().Position())) return false;
    if (hasDestination_) ApplyTarget(*sys);
    return true;
}

void NavAgent::BeforeCrowd(NavSystem& sys) {
    if (!IsActiveAndEnabled()) return;
    if (crowdIndex_ < 0) {
        if (!Place(sys, transform().Position())) return;
    } else {
        // Someone else moved the object (a respawn, a script): the agent follows instead of snapping it back.
        Vec3 now = transform().Position();
        if (Horizontal(now, lastWritten_) > 0.05f || std::fabs(now.y - lastWritten_.y) > 1.0f) {
            if (!Warp(now)) return;
        }
    }
    if (targetDirty_) ApplyTarget(sys);
    Brake(sys);
}

// dtCrowd eases off only in the last couple of radii, far too late for a fast agent with finite acceleration:
// it would overshoot the goal. Cap the speed so that it can stop at the goal (the stopping distance short of
// it).
void NavAgent::Brake(NavSystem& sys) {
    const dtCrowdAgent* ag = sys.Crowd()->getAgent(crowdIndex_);
    float cap = 1e30f;
    if (hasDestination_ && !holding_ && !stopped_ && ag->targetState == DT_CROWDAGENT_TARGET_VALID &&
        acceleration_ > 0) {
        float left = std::max(RemainingDistance() - stoppingDistance_, 0.0f);
        // Planned at three quarters of the acceleration: the crowd's steering lags a little behind a new
        // limit.
        cap = std::max(std::sqrt(1.5f * acceleration_ * left), 0.5f);
    }
    brakeCap_ = cap;
    if (std::fabs(std::min(speed_, cap) - pushedSpeed_) > 0.01f * std::max(speed_, 0.1f)) PushParams();
}

void NavAgent::AfterCrowd(NavSystem& sys, float dt) {
    if (crowdIndex_ < 0) return;
    const dtCrowdAgent* ag = sys.Crowd()->getAgent(crowdIndex_);
    if (!ag || !ag->active) {
        crowdIndex_ = -1;
        return;
    }
    Vec3 np = V(ag->npos), vel = V(ag->vel);
    if (!Finite(np) || !Finite(vel)) {
        Log::Error("Navigation: agent " + gameObject()->Name() + " lost its position; placed again");
        RemoveFromCrowd();
        Place(sys, lastWritten_);
        return;
    }
    if (ag->targetState == DT_CROWDAGENT_TARGET_VALID && hasDestination_ && !targetDirty_)
        destination_ = V(ag->corridor.getTarget()); // the reachable end when the goal is not
    // Arrived: close enough, or as close as it gets (a goal on the mesh's rim keeps the agent's radius off
    // it).
    const float left = ag->targetState == DT_CROWDAGENT_TARGET_VALID ? RemainingDistance() : 1e30f;
    const bool creeping = left <= radius_ + kArrive && std::hypot(vel.x, vel.z) < 0.3f;
    if (!stopped_ && hasDestination_ && !holding_ && !targetDirty_ &&
        (left <= std::max(stoppingDistance_, kArrive) || creeping)) {
        const float zero[3] = {0, 0, 0};
        sys.Crowd()->requestMoveVelocity(crowdIndex_, zero);
        holding_ = true;
    }

    Vec3 target = np + Vec3{0, baseOffset_, 0};
    bool turned = false;
    if (updateRotation_ && std::hypot(vel.x, vel.z) > 0.05f) {
        float desired = std::atan2(vel.x, vel.z) * kRad2Deg;
        float delta = std::remainder(desired - yawDeg_, 360.0f);
        float step = angularSpeed_ * dt;
        float d = std::clamp(delta, -step, step);
        if (std::fabs(d) > 1e-4f) {
            yawDeg_ = std::fmod(yawDeg_ + d + 360.0f, 360.0f);
            turned = true;
        }
    }
    bool moved = (target - lastWritten_).LengthSq() > 1e-10f;
    if (!moved && !turned) return;
    if (turned)
        transform().SetPositionAndRotation(target, Quat::Euler(0, yawDeg_, 0));
    else
        transform().SetPosition(target);
    lastWritten_ = transform().Position();
}

float NavAgent::RemainingDistance() const {
    if (!hasDestination_) return 0;
    if (crowdIndex_ < 0 || !system_ || !system_->Crowd())
        return Distance(transform().Position() - Vec3{0, baseOffset_, 0}, destination_);
    const dtCrowdAgent* ag = system_->Crowd()->getAgent(crowdIndex_);
    Vec3 at = V(ag->npos);
    if (ag->targetState != DT_CROWDAGENT_TARGET_VALID || holding_ || stopped_)
        return Distance(at, destination_);
    float d = 0;
    Vec3 prev = at;
    for (int i = 0; i < ag->ncorners; ++i) {
        Vec3 c = V(&ag->cornerVerts[3 * i]);
        d += Distance(prev, c);
        prev = c;
    }
    if (ag->ncorners == 0 || !(ag->cornerFlags[ag->ncorners - 1] & DT_STRAIGHTPATH_END))
        d += Distance(prev, V(ag->corridor.getTarget()));
    return d;
}

Vec3 NavAgent::Velocity() const {
    if (crowdIndex_ < 0 || !system_ || !system_->Crowd()) return {};
    const dtCrowdAgent* ag = system_->Crowd()->getAgent(crowdIndex_);
    return ag && ag->active ? V(ag->vel) : Vec3{};
}

bool NavAgent::Arrived() const {
    if (!hasDestination_ || crowdIndex_ < 0 || targetDirty_ || !system_ || !system_->Crowd()) return false;
    const dtCrowdAgent* ag = system_->Crowd()->getAgent(crowdIndex_);
    return holding_ && ag && ag->active;
}

CV_REGISTER_CLASS(NavAgent) {
    r.Property<Vec3>(
        "destination", [](NavAgent& a) { return a.Destination(); },
        [](NavAgent& a, Vec3 v) { a.SetDestination(v); });
    r.Property<float>(
        "speed", [](NavAgent& a) { return a.Speed(); }, [](NavAgent& a, float v) { a.SetSpeed(v); });
    r.Property<bool>(
        "isStopped", [](NavAgent& a) { return a.IsStopped(); }, [](NavAgent& a, bool v) { a.SetStopped(v); });
    r.Property<float>(
        "acceleration", [](NavAgent& a) { return a.Acceleration(); },
        [](NavAgent& a, float v) { a.SetAcceleration(v); });
    r.Property<float>(
        "angularSpeed", [](NavAgent& a) { return a.AngularSpeed(); },
        [](NavAgent& a, float v) { a.SetAngularSpeed(v); });
    r.Property<float>(
        "stoppingDistance", [](NavAgent& a) { return a.StoppingDistance(); },
        [](NavAgent& a, float v) { a.SetStoppingDistance(v); });
    r.Property<float>(
        "baseOffset", [](NavAgent& a) { return a.BaseOffset(); },
        [](NavAgent& a, float v) { a.SetBaseOffset(v); });
    r.Getter("remainingDistance", [](NavAgent& a) { return a.RemainingDistance(); });
    r.Getter("velocity", [](NavAgent& a) { return a.Velocity(); });
    r.Getter("isOnNavMesh", [](NavAgent& a) { return a.OnNavMesh(); });
    r.Getter("hasPath", [](NavAgent& a) { return a.HasDestination(); });
    r.Op("SetDestination", &NavAgent::SetDestination);
    r.Op("Stop", &NavAgent::Stop);
    r.Op("Resume", &NavAgent::Resume);
    r.Op("Warp", &NavAgent::Warp);
    r.Op("ResetPath", &NavAgent::ResetPath);
}

} // namespace cv
