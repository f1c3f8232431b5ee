/*
 * Each frame Update passes the frame time to Step, which asks DesiredMove for a ground-plane push
 * of length 0 to 1 and scales it into a candidate position. When a navmesh is ready, that
 * candidate is swapped for the nearest walkable point before position and facing are written
 * together. A push stored by SetSteering replaces the controls until steering is cleared.
 */
#include "kits/character/CharacterWalker.h"

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/nav/NavSystem.h"

namespace cv {
namespace {
Vec3 Flat(Vec3 v) {
    return Vec3{v.x, 0, v.z};
}
Vec3 ClampLength(Vec3 v, float max) {
    // Shorter vectors pass unchanged, so a half push stays half speed.
    float l = v.Length();
    return l > max ? v * (max / l) : v;
}
} // namespace

void CharacterWalker::SetSteering(Vec3 worldDirection) {
    steer_ = ClampLength(Flat(worldDirection), 1.0f);
    steering_ = true;
}

Vec3 CharacterWalker::DesiredMove() const {
    if (steering_) return steer_;
    float x = Input::GetAxis("Joystick Move X");
    float y = Input::GetAxis("Joystick Move Y");
    // Buttons add to the joystick and opposite buttons cancel; the sum can exceed 1, which the
    // clamp at the end absorbs.
    x += (Input::GetButton("Right") ? 1.0f : 0.0f) - (Input::GetButton("Left") ? 1.0f : 0.0f);
    y += (Input::GetButton("Forward") ? 1.0f : 0.0f) - (Input::GetButton("Back") ? 1.0f : 0.0f);
    Vec3 forward = Vec3::Forward();
    if (view) {
        Vec3 f = Flat(view->transform().Forward());
        // A camera looking straight down has no ground forward: fall back to its up.
        if (f.LengthSq() < 1e-6f) f = Flat(view->transform().Up());
        if (f.LengthSq() > 1e-6f) forward = f.Normalized();
    }
    Vec3 right = Cross(Vec3::Up(), forward);
    return ClampLength(forward * y + right * x, 1.0f);
}

void CharacterWalker::Step(float dt) {
    Vec3 move = DesiredMove();
    if (move.LengthSq() < 1e-6f || dt <= 0) return;
    Transform& t = transform();
    Vec3 from = t.Position();
    Vec3 to = from + move * (speed * dt);
    NavSystem* nav = gameObject()->GetScene() ? gameObject()->GetScene()->System<NavSystem>() : nullptr;
    if (nav && nav->Ready()) {
        // The nearest walkable point slides the character along walls instead of into them.
        Vec3 onMesh;
        // With no walkable point in range the character neither moves nor turns this step.
        if (!nav->NearestPoint(to, onMesh, meshSearch)) return;
        to = onMesh;
    }
    // Facing follows the requested push, not the corrected displacement, so sliding along a wall
    // does not turn the character.
    t.SetPositionAndRotation(to, Quat::LookRotation(move.Normalized()));
}

void CharacterWalker::Update() {
    Step(Time::DeltaTime());
}

CV_REGISTER_CLASS(CharacterWalker) {
    r.Field("speed", &CharacterWalker::speed).Field("view", &CharacterWalker::view);
    r.Field("meshSearch", &CharacterWalker::meshSearch);
    r.Getter("steered", [](CharacterWalker& w) { return w.Steered(); });
}

} // namespace cv
