#pragma once
#include "engine/core/Math.h"

namespace cv {

class Collider;
class GameObject;
class Rigidbody;

// What a ray or sweep met first.
struct RaycastHit {
    Collider* collider = nullptr;
    GameObject* gameObject = nullptr; // the collider's object
    Rigidbody* rigidbody = nullptr;   // the body the collider belongs to, if any
    Vec3 point{};
    Vec3 normal{};
    float distance = 0;
};

} // namespace cv
