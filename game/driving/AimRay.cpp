/*
 * Casts one ray from the middle of the view (0.5, 0.5 in viewport units) and sorts what it meets
 * by tag.
 */
#include "game/driving/AimRay.h"

#include "engine/camera/Camera.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"

namespace cv {

AimedGroup AimThrough(const Camera* cam) {
    if (!cam) return AimedGroup::None;
    Ray ray = cam->ViewportPointToRay(0.5f, 0.5f);
    RaycastHit hit;
    if (!Physics::Raycast(ray.origin, ray.direction, Physics::kMaxDistance, hit)) return AimedGroup::None;
    // Only the first collider counts: a wall in front of a gangster gives None.
    if (hit.collider->CompareTag("gang")) return AimedGroup::First;
    if (hit.collider->CompareTag("gang2")) return AimedGroup::Second;
    return AimedGroup::None;
}

} // namespace cv
