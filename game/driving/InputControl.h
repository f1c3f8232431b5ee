#pragma once
// The first-person kit's only input: every frame it reads the touch controls' virtual buttons and axes by
// name and publishes the flags and values the kit's walker, mouse look, weapon and sights read. Only
// movement, looking, fire, zoom and the D-pad are mapped; the kit's other action flags stay false.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "kits/firstperson/FirstPersonInput.h"

namespace cv {

class FPSPlayer;

class InputControl : public Behaviour, public FirstPersonInputSource {
  public:
    FPSPlayer* FPSPlayerComponent = nullptr;
    bool fireHold = false;
    bool reloadPress = false, fireModePress = false, jumpHold = false, jumpPress = false, crouchHold = false,
         proneHold = false, sprintHold = false;
    bool zoomHold = false;
    bool leanLeftHold = false, leanRightHold = false, useHold = false, holsterPress = false,
         dropPress = false, bulletTimePress = false, moveHold = false, movePress = false, throwHold = false,
         helpPress = false, pausePress = false, restartHold = false, exitHold = false,
         selectNextPress = false, selectPrevPress = false, selectWeap1Press = false, selectWeap2Press = false,
         selectWeap3Press = false, selectWeap4Press = false, selectWeap5Press = false,
         selectWeap6Press = false, selectWeap7Press = false, selectWeap8Press = false,
         selectWeap9Press = false, selectWeap0Press = false;
    float mouseWheel = 0;
    bool leftHold = false, rightHold = false, forwardHold = false, backHold = false;
    float moveXButton = 0, moveYButton = 0;
    float deadzone = 0.25f;
    float moveX = 0, moveY = 0;
    float lookX = 0, lookY = 0;
    bool xboxDpadLeftHold = false, xboxDpadRightHold = false, xboxDpadUpHold = false,
         xboxDpadDownHold = false;
    bool xboxDpadLeftPress = false, xboxDpadRightPress = false, xboxDpadUpPress = false,
         xboxDpadDownPress = false;

    void Start() override;
    void Update() override;
    void doFire(bool val);

    Vec2 MoveInput() const { return moveInput; }
    Vec2 LookInput() const { return lookInput; }
    FirstPersonInputs ReadFirstPersonInputs() const override;

    // The radial dead zone of a joystick vector, rescaled so the push starts from 0 at its edge.
    static Vec2 ApplyDeadzone(Vec2 raw, float deadzone);

  private:
    float AccelerateInput(float input) const;
    // One D-pad axis: hold flags, first-frame press flags and the per-direction press memories.
    static void Dpad(float axis, bool& posHold, bool& negHold, bool& posPress, bool& negPress, bool& posState,
                     bool& negState);

    Vec2 moveInput{}, lookInput{};
    bool xbdpLstate = false, xbdpRstate = false, xbdpUstate = false, xbdpDstate = false;
};

} // namespace cv
