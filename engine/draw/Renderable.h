#pragma once
// What a scene object looks like, for the window's renderer (which only reads it). Objects without one are drawn
// from what they are (colliders, vehicles, agents) when the renderer knows the kind.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/Color.h"

namespace cv {

enum class Shape { Box, Sphere, Cylinder, Capsule, Disc, Wheel };

class Renderable : public Component {
public:
    Shape shape = Shape::Box;
    Vec3 size{1, 1, 1};   // full extents in the object's local frame
    Vec3 offset{0, 0, 0}; // local centre
    Color color{};
    bool glow = false;     // unlit, pulsing: spots, lights, muzzle flashes
    bool castsShadow = true;
};

} // namespace cv
