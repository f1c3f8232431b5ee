#include "game/driving/CameraBoom.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RaycastHit.h"

namespace cv {

namespace {
constexpr int kMaxBodiesSkipped = 8;
}

float CameraBoom::Reach(Vec3 from, Vec3 back) const {
    float travelled = 0;
    for (int i = 0; i < kMaxBodiesSkipped && travelled < length; ++i) {
        RaycastHit hit;
        if (!Physics::Raycast(from + back * travelled, back, length - travelled, hit)) break;
        float at = travelled + hit.distance;
        if (!hit.rigidbody) return std::max(minLength, at - clearance);
        travelled = at + 0.01f; // on from just inside the body: a ray starting inside one does not meet it
    }
    return length;
}

void CameraBoom::LateUpdate() {
    Transform* parent = transform().Parent();
    if (!parent) return;
    Vec3 pivot = parent->Position();
    Vec3 back = parent->Rotation() * Vec3{0, 0, -1};
    transform().SetPositionAndRotation(pivot + back * Reach(pivot, back), parent->Rotation());
}

CV_REGISTER_CLASS(CameraBoom) {
    // After the orbit turns its pivot, before the camera takes the anchor's pose.
    r.Priority(50);
    r.Field("length", &CameraBoom::length)
        .Field("clearance", &CameraBoom::clearance)
        .Field("minLength", &CameraBoom::minLength);
}

} // namespace cv
