/*
 * Registers the BrakeLight field under its name; there is no behaviour here.
 */
#include "game/mission/BrakeLights.h"

#include "engine/core/Registry.h"

namespace cv {

CV_REGISTER_CLASS(BrakeLights) {
    r.Field("BrakeLight", &BrakeLights::BrakeLight);
}

} // namespace cv
