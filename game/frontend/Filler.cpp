/*
 * Sets the bar's local scale to (0, 1, 1) on each enable, if there is a bar.
 */
#include "game/frontend/Filler.h"

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"

namespace cv {

void Filler::OnEnable() {
    if (FillBar) FillBar->transform().SetLocalScale({0, 1, 1});
}

CV_REGISTER_CLASS(Filler) {
    r.Field("FillBar", &Filler::FillBar);
}

} // namespace cv
