#pragma once
// A half-line in world space: where it starts and the unit direction it runs in.
#include "engine/core/Math.h"

namespace cv {

struct Ray {
    Vec3 origin;
    Vec3 direction{0, 0, 1};
    Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

} // namespace cv
