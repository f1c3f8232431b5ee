/*
 * Works out, for each simulated root body, a matrix that moves it from its actual pose to the one
 * it is drawn at. BeforeFrame notes the clock, the engine runs its frame, and AfterFrame compares
 * the two to update the bodies and their corrections. Pose and CameraPose then multiply that
 * correction onto the current transforms, so they must be called after AfterFrame. Engine
 * transforms themselves are never changed.
 */
#include "render/PoseInterpolator.h"

#include <cmath>

#include "engine/camera/Camera.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Rigidbody.h"
#include "kits/vehicle/VehicleCameraController.h"

namespace cv::render {
namespace {
constexpr float kTeleport = 6.0f; // metres in one step: a jump, not motion

Mat4 PoseOf(const GameObject& go) {
    const Transform& t = go.transform();
    return Mat4::TRS(t.Position(), t.Rotation(), t.LossyScale());
}
} // namespace

const GameObject* PoseInterpolator::RootOf(const GameObject* go) {
    while (go && go->Parent())
        go = go->Parent();
    return go;
}

void PoseInterpolator::BeforeFrame(Engine& engine) {
    accBefore_ = engine.Clock().fixedAccumulator;
    timeBefore_ = engine.Clock().time;
}

void PoseInterpolator::AfterFrame(Engine& engine) {
    const TimeState& c = engine.Clock();
    // Time that went in, less what is still waiting, is what the steps used up. With 0.015
    // waiting, 0.03 added, 0.005 left and a step of 0.02, that is 0.04 / 0.02 = 2 steps. Rounding
    // absorbs floating-point error.
    double added = c.time - timeBefore_;
    steps_ =
        c.fixedDelta > 0 ? int(std::lround((accBefore_ + added - c.fixedAccumulator) / c.fixedDelta)) : 0;
    if (steps_ < 0) steps_ = 0;
    float alpha = c.fixedDelta > 0 ? float(c.fixedAccumulator / c.fixedDelta) : 1.0f;
    alpha = Clamp01(alpha);

    for (auto& [go, b] : bodies_)
        b.seen = false;
    for (Scene* s : engine.LoadedScenes()) {
        for (const auto& obj : s->Objects()) {
            // Children are passed over because they take the correction of their root.
            if (!obj->ActiveInHierarchy() || obj->IsDestroyed() || obj->Parent()) continue;
            Rigidbody* rb = obj->GetComponent<Rigidbody>();
            if (!rb || rb->IsKinematic() || !rb->IsActiveAndEnabled()) continue;
            const Transform& t = obj->transform();
            Vec3 p = t.Position();
            Quat q = t.Rotation();
            auto [it, fresh] = bodies_.try_emplace(obj.get());
            Body& b = it->second;
            // A new body has no history, and a long jump must not be drawn as a glide, so both
            // poses are set to the present one.
            if (fresh || Distance(p, b.currP) > kTeleport) {
                b.prevP = b.currP = p;
                b.prevQ = b.currQ = q;
            } else if (steps_ > 0) {
                // With several steps in one frame, start from where the last of them began.
                float k = float(steps_ - 1) / float(steps_);
                // Both lines need the old currP and currQ, so they come before the overwrite. With
                // 3 steps, k is 2/3: the last step is taken to begin two thirds of the way along.
                b.prevP = Lerp(b.currP, p, k);
                b.prevQ = Slerp(b.currQ, q, k);
                b.currP = p, b.currQ = q;
            } else if (!(p == b.currP) || !(q == b.currQ)) {
                // Moved outside the physics steps (a script placed it): show it where it is.
                b.prevP = b.currP = p;
                b.prevQ = b.currQ = q;
            }
            b.seen = true;
            Vec3 rp = Lerp(b.prevP, b.currP, alpha);
            Quat rq = Slerp(b.prevQ, b.currQ, alpha);
            // Undoes the actual pose, then applies the drawn one. An unrotated body at x = 10
            // drawn at 9.8 gets a shift of -0.2. Scale stays out, as Pose brings it in with the
            // object's own matrix.
            b.correction = Mat4::TRS(rp, rq, {1, 1, 1}) * Mat4::TRS(p, q, {1, 1, 1}).Inverse();
        }
    }
    // The keys are plain pointers, so bodies not met this frame are dropped before their address
    // can be mistaken for another object's.
    for (auto it = bodies_.begin(); it != bodies_.end();)
        it = it->second.seen ? std::next(it) : bodies_.erase(it);
}

const Mat4* PoseInterpolator::CorrectionFor(const GameObject* root) const {
    auto it = bodies_.find(root);
    return it == bodies_.end() ? nullptr : &it->second.correction;
}

Mat4 PoseInterpolator::Pose(const GameObject& go) const {
    Mat4 m = PoseOf(go);
    // The correction is in world space, hence on the left; one matrix serves the root and
    // everything below it.
    if (const Mat4* c = CorrectionFor(RootOf(&go))) return *c * m;
    return m;
}

Mat4 PoseInterpolator::CameraPose(const Camera& cam) const {
    const GameObject* go = cam.gameObject();
    const Transform& t = go->transform();
    Mat4 m = Mat4::TRS(t.Position(), t.Rotation(), {1, 1, 1});
    const Mat4* c = CorrectionFor(RootOf(go));
    // A camera outside a simulated body borrows the correction of what it follows, the anchor in
    // Fixed mode and the target otherwise.
    if (!c)
        if (auto* follow = go->GetComponent<VehicleCameraController>()) {
            const GameObject* followed = follow->CurrentMode() == VehicleCameraController::Mode::Fixed
                                             ? follow->Anchor()
                                             : follow->Target();
            if (followed) c = CorrectionFor(RootOf(followed));
        }
    return c ? *c * m : m;
}

} // namespace cv::render
