/*
 * Copies the pointer position to both objects unconverted, so they must live where world units
 * match screen units.
 */
#include "game/driving/MouseDrag.h"

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/input/Input.h"

namespace cv {

void MouseDrag::Update() {
    Vec3 p = Input::MousePosition();
    if (img) img->transform().SetPosition(p);
    transform().SetPosition(p);
}

CV_REGISTER_CLASS(MouseDrag) {
    r.Field("img", &MouseDrag::img);
}

} // namespace cv
