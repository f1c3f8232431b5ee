#pragma once
// The gunmen's aim: a ray through the centre of the aiming camera, and the gangster group that the first
// collider it meets is tagged for ("gang" the first group, "gang2" the second).
namespace cv {

class Camera;

enum class AimedGroup { None, First, Second };

// None also without a camera or when the ray meets nothing.
AimedGroup AimThrough(const Camera* cam);

} // namespace cv
