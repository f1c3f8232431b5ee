#pragma once
// Brings an aim (a camera's forward) onto a target through a two-axis drag that turns it about fixed world
// axes: input x turns it `yawDegPerUnit` degrees about world up, input y `pitchDegPerUnit` degrees about
// world right, signs as the control has them. Each call gives one frame's input: a share of the error, capped
// like a swipe of the thumb, so a moving target is tracked without overshooting. Turning about world right
// barely tilts an aim that looks along that axis, so for a height change there it first swings round toward
// the forward axis (turning about up keeps the tilt), tilts, and swings back.
#include "engine/core/Math.h"

namespace cv {

struct AimSettings {
    float yawDegPerUnit = -20.0f;
    float pitchDegPerUnit = 20.0f;
    float gain = 0.6f;         // share of the error taken per frame
    float maxStepDeg = 8.0f;   // largest turn per frame about each axis
    float minPitchRate = 0.3f; // below this the right axis no longer tilts the aim (facing along it)
    float retiltDeg = 2.0f;    // a height error that is worth a swing round
};

class AimAutopilot {
  public:
    explicit AimAutopilot(AimSettings settings = {}) : settings_(settings) {}
    AimSettings& Settings() { return settings_; }

    // Drag input (x, y) that turns `aim` (looking along its forward from `from`) toward `target`.
    Vec2 Input(const Quat& aim, Vec3 from, Vec3 target);
    // Angle in degrees between the aim and the line to the target.
    static float ErrorDeg(const Quat& aim, Vec3 from, Vec3 target);

  private:
    AimSettings settings_;
    bool swinging_ = false; // turned away from the target to tilt
};

} // namespace cv
