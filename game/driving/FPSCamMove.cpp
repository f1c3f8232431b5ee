/*
 * Scales the pointer axes by frame time and by both speed factors, then applies them as a turn
 * about the object's own axes.
 */
#include "game/driving/FPSCamMove.h"

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"

namespace cv {

void FPSCamMove::Update() {
    float dt = Time::DeltaTime();
    // With the defaults, an axis value of 1 in a 0.02 s frame gives 2 * 1 * 0.02 * 1 = 0.04.
    float x = verticalSpeed * Input::GetAxis("Mouse Y") * dt * speed;
    float y = horizontalSpeed * Input::GetAxis("Mouse X") * dt * speed;
    transform().Rotate(Vec3{x, y, 0}, Space::Self);
}

CV_REGISTER_CLASS(FPSCamMove) {
    r.Field("speed", &FPSCamMove::speed);
    r.Field("horizontalSpeed", &FPSCamMove::horizontalSpeed)
        .Field("verticalSpeed", &FPSCamMove::verticalSpeed);
}

} // namespace cv
