/*
 * Turns the move input supplied by FPSPlayer into a displacement along the object's flattened axes
 * each frame.
 */
#include "kits/firstperson/FPSWalker.h"

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "kits/firstperson/FPSPlayer.h"

namespace cv {

void FPSWalker::Update() {
    FPSPlayer* player = gameObject()->GetComponent<FPSPlayer>();
    if (!player) return;
    FirstPersonInputs in = player->Inputs();
    Transform& t = transform();
    Vec3 fwd = t.Forward(), right = t.Right();
    fwd.y = right.y = 0;
    Vec3 move = right.Normalized() * in.moveX + fwd.Normalized() * in.moveY;
    // Only pushes above 1 are shortened: (1, 1) has length 1.41 and becomes 1, while 0.5 stays
    // half speed.
    if (move.Length() > 1) move = move.Normalized();
    if (move.LengthSq() == 0) return;
    t.SetPosition(t.Position() + move * (walkSpeed * Time::DeltaTime()));
}

CV_REGISTER_CLASS(FPSWalker) {
    r.Field("walkSpeed", &FPSWalker::walkSpeed);
}

} // namespace cv
