/*
 * Polls the input once a frame and keeps the result in fields, from which ReadFirstPersonInputs
 * hands out a copy. Buttons give whole steps, the sticks pass through a dead zone, and the look
 * stick also gets a response curve before it is added to the mouse. D-pad directions are turned
 * into hold and first-frame press flags, which need memory between frames. All of this depends on
 * the player component that Start looks up: without it, or while it restarts, Update stops early.
 */
#include "game/driving/InputControl.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "kits/firstperson/FPSPlayer.h"

namespace cv {

// Works on the length of the vector, so the direction is kept. With a dead zone of 0.25, a push of
// 0.25 gives 0, 0.625 gives (0.625 - 0.25) / 0.75 = 0.5, and 1 gives 1. The dead zone must stay
// below 1, or the divisor reaches zero. The result is not clamped: a raw vector longer than 1
// comes out longer than 1.
Vec2 InputControl::ApplyDeadzone(Vec2 raw, float dz) {
    float mag = raw.Length();
    if (mag < dz) return {};
    // With a dead zone of 0 a resting stick gets past the test above; this guard keeps it from
    // dividing by zero.
    Vec2 dir = mag > 0.00001f ? raw / mag : Vec2{};
    return dir * ((mag - dz) / (1 - dz));
}

// The factors 0.25 and 4 cancel, leaving the input times its own size: 0.5 becomes 0.25 while 1
// stays 1, so small pushes aim finely and the sign survives. The time factor is 1 at 60 frames a
// second and 2 at 30, which keeps the turning rate independent of the frame rate.
float InputControl::AccelerateInput(float input) const {
    return input * 0.25f * (std::fabs(input) * 4) * Time::SmoothDeltaTime() * 60;
}

void InputControl::Dpad(float axis, bool& posHold, bool& negHold, bool& posPress, bool& negPress,
                        bool& posState, bool& negState) {
    // The held side presses only on its first frame; the other side lets go (its press flag is left as is).
    auto hold = [](bool& held, bool& press, bool& state, bool& otherHeld, bool& otherState) {
        held = true;
        otherHeld = false;
        otherState = false;
        // Read before state is set on the next line; the other way round, press would never be
        // true. An axis of 1, 1, 0 over three frames gives press true, false, false.
        press = !state;
        state = true;
    };
    if (axis > 0) {
        hold(posHold, posPress, posState, negHold, negState);
    } else if (axis < 0) {
        hold(negHold, negPress, negState, posHold, posState);
    } else {
        // Only an axis of exactly 0 clears the memories, and a direction held until then cannot
        // press again before this.
        posHold = negHold = posPress = negPress = posState = negState = false;
    }
}

void InputControl::Start() {
    // Replaces whatever the registered field held, even with null when this object has no
    // FPSPlayer.
    FPSPlayerComponent = gameObject()->GetComponent<FPSPlayer>();
}

void InputControl::Update() {
    if (!FPSPlayerComponent || FPSPlayerComponent->restarting) {
        // Only firing is cut here; the other published values keep what the last full update gave
        // them.
        fireHold = false;
        return;
    }
    leftHold = Input::GetButton("Left");
    rightHold = Input::GetButton("Right");
    forwardHold = Input::GetButton("Forward");
    backHold = Input::GetButton("Back");
    // Opposite buttons held together cancel out to 0.
    moveXButton = leftHold && !rightHold ? -1.0f : (rightHold && !leftHold ? 1.0f : 0.0f);
    moveYButton = forwardHold && !backHold ? 1.0f : (backHold && !forwardHold ? -1.0f : 0.0f);

    moveInput =
        ApplyDeadzone({Input::GetAxis("Joystick Move X"), Input::GetAxis("Joystick Move Y")}, deadzone);
    lookInput =
        ApplyDeadzone({Input::GetAxis("Joystick Look X"), Input::GetAxis("Joystick Look Y")}, deadzone);
    // Button and stick add up without a clamp: a held button with a full push the same way gives
    // 2.
    moveX = moveXButton + moveInput.x;
    moveY = moveYButton + moveInput.y;
    // The mouse movement goes in as read; only the stick is curved and scaled by frame time.
    lookX = Input::GetAxisRaw("Mouse X") + AccelerateInput(lookInput.x);
    lookY = Input::GetAxisRaw("Mouse Y") + AccelerateInput(lookInput.y);

    // The trigger is an analogue axis, so it must pass 0.1 before it counts as held; the button
    // alone is enough too.
    fireHold = Input::GetAxisRaw("Xbox R Trigger") > 0.1f || Input::GetButton("Fire");
    zoomHold = Input::GetAxisRaw("Xbox L Trigger") > 0.1f || Input::GetButton("Zoom");

    // The positive direction comes first in each pair of arguments: right before left here, up
    // before down below. Swapping a pair would mirror the pad.
    Dpad(Input::GetAxis("Xbox Dpad X"), xboxDpadRightHold, xboxDpadLeftHold, xboxDpadRightPress,
         xboxDpadLeftPress, xbdpRstate, xbdpLstate);
    Dpad(Input::GetAxis("Xbox Dpad Y"), xboxDpadUpHold, xboxDpadDownHold, xboxDpadUpPress, xboxDpadDownPress,
         xbdpUstate, xbdpDstate);
}

void InputControl::doFire(bool) {
    Log::Info("DDDDDDDDDD");
}

// Copies the values of the last Update without polling the input, so several readers in one frame
// get the same numbers.
FirstPersonInputs InputControl::ReadFirstPersonInputs() const {
    FirstPersonInputs in;
    in.moveX = moveX;
    in.moveY = moveY;
    in.lookX = lookX;
    in.lookY = lookY;
    in.fireHold = fireHold;
    in.zoomHold = zoomHold;
    return in;
}

CV_REGISTER_CLASS(InputControl) {
    // Publishes before the kit's walker, look and weapon read in the same frame.
    r.Priority(-20);
    r.Field("FPSPlayerComponent", &InputControl::FPSPlayerComponent)
        .Field("fireHold", &InputControl::fireHold);
    r.Field("reloadPress", &InputControl::reloadPress).Field("fireModePress", &InputControl::fireModePress);
    r.Field("jumpHold", &InputControl::jumpHold).Field("jumpPress", &InputControl::jumpPress);
    r.Field("crouchHold", &InputControl::crouchHold).Field("proneHold", &InputControl::proneHold);
    r.Field("sprintHold", &InputControl::sprintHold).Field("zoomHold", &InputControl::zoomHold);
    r.Field("leanLeftHold", &InputControl::leanLeftHold).Field("leanRightHold", &InputControl::leanRightHold);
    r.Field("useHold", &InputControl::useHold).Field("holsterPress", &InputControl::holsterPress);
    r.Field("dropPress", &InputControl::dropPress).Field("bulletTimePress", &InputControl::bulletTimePress);
    r.Field("moveHold", &InputControl::moveHold).Field("movePress", &InputControl::movePress);
    r.Field("throwHold", &InputControl::throwHold).Field("helpPress", &InputControl::helpPress);
    r.Field("pausePress", &InputControl::pausePress).Field("restartHold", &InputControl::restartHold);
    r.Field("exitHold", &InputControl::exitHold).Field("selectNextPress", &InputControl::selectNextPress);
    r.Field("selectPrevPress", &InputControl::selectPrevPress);
    r.Field("selectWeap1Press", &InputControl::selectWeap1Press);
    r.Field("selectWeap2Press", &InputControl::selectWeap2Press);
    r.Field("selectWeap3Press", &InputControl::selectWeap3Press);
    r.Field("selectWeap4Press", &InputControl::selectWeap4Press);
    r.Field("selectWeap5Press", &InputControl::selectWeap5Press);
    r.Field("selectWeap6Press", &InputControl::selectWeap6Press);
    r.Field("selectWeap7Press", &InputControl::selectWeap7Press);
    r.Field("selectWeap8Press", &InputControl::selectWeap8Press);
    r.Field("selectWeap9Press", &InputControl::selectWeap9Press);
    r.Field("selectWeap0Press", &InputControl::selectWeap0Press);
    r.Field("mouseWheel", &InputControl::mouseWheel);
    r.Field("leftHold", &InputControl::leftHold).Field("rightHold", &InputControl::rightHold);
    r.Field("forwardHold", &InputControl::forwardHold).Field("backHold", &InputControl::backHold);
    r.Field("moveXButton", &InputControl::moveXButton).Field("moveYButton", &InputControl::moveYButton);
    r.Field("deadzone", &InputControl::deadzone);
    r.Field("moveX", &InputControl::moveX).Field("moveY", &InputControl::moveY);
    r.Field("lookX", &InputControl::lookX).Field("lookY", &InputControl::lookY);
    r.Field("xboxDpadLeftHold", &InputControl::xboxDpadLeftHold);
    r.Field("xboxDpadRightHold", &InputControl::xboxDpadRightHold);
    r.Field("xboxDpadUpHold", &InputControl::xboxDpadUpHold);
    r.Field("xboxDpadDownHold", &InputControl::xboxDpadDownHold);
    r.Field("xboxDpadLeftPress", &InputControl::xboxDpadLeftPress);
    r.Field("xboxDpadRightPress", &InputControl::xboxDpadRightPress);
    r.Field("xboxDpadUpPress", &InputControl::xboxDpadUpPress);
    r.Field("xboxDpadDownPress", &InputControl::xboxDpadDownPress);
    // The stick alone, after the dead zone and without the buttons, as an [x, y] array. There is a
    // getter but no setter, so scripts can only read it.
    r.Getter("moveInput", [](InputControl& c) {
        return Value(Value::Array{Value(c.MoveInput().x), Value(c.MoveInput().y)});
    });
    r.Getter("lookInput", [](InputControl& c) {
        return Value(Value::Array{Value(c.LookInput().x), Value(c.LookInput().y)});
    });
    r.Op("doFire", &InputControl::doFire);
}

} // namespace cv
