#pragma once
// The few calls the mission scripts make into the kits (bodies, the vehicle camera, the minimap), on scene
// objects that may lack the component: a missing one turns the call into nothing.
#include "engine/core/Math.h"

namespace cv {

class GameObject;

namespace kits {

// Moves an object (and its body, at rest) to a world position, keeping its rotation.
void PlaceBody(GameObject* go, Vec3 position);
// The rigid body on the object stays where it is (true) or is simulated again (false).
void SetKinematic(GameObject* go, bool kinematic);

// The vehicle camera controller on `camera` follows `target`.
void SetCameraTarget(GameObject* camera, GameObject* target);
// Fixed at the anchor's world pose every late tick.
void FixedCamera(GameObject* camera, GameObject* anchor);
// The kit's smooth follow behind the target, at distance 7 and height 3.
void SmoothCamera(GameObject* camera);

// The minimap on `map` centres on `target`.
void SetMapTarget(GameObject* map, GameObject* target);
// Hides the minimap marker on `spot`.
void HideMapMarker(GameObject* spot);

} // namespace kits
} // namespace cv
