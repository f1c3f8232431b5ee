/*
 * Eases the object's x scale toward the source image's fill each frame, leaving y and z alone.
 */
#include "game/frontend/BarGrowth.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/ui/Image.h"

namespace cv {

void BarGrowth::Update() {
    if (!source) return;
    Vec3 s = transform().LocalScale();
    float goal = source->FillAmount();
    // The exponential keeps the speed independent of frame rate: rate 6 at 1/60 s closes about
    // 9.5% of the gap.
    float step = 1.0f - std::exp(-rate * Time::DeltaTime());
    transform().SetLocalScale({s.x + (goal - s.x) * step, s.y, s.z});
}

CV_REGISTER_CLASS(BarGrowth) {
    r.Field("source", &BarGrowth::source).Field("rate", &BarGrowth::rate);
}

} // namespace cv
