#pragma once
// The first-person kit's player: the hub its walker, mouse look and weapon read their input through. While
// `restarting` is set (a respawn in progress) it hands out no input at all, so the player stands still.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "kits/firstperson/FirstPersonInput.h"

namespace cv {

class FPSPlayer : public Behaviour {
  public:
    bool restarting = false;
    float restartSeconds = 1.0f; // how long a restart keeps the player still

    // This frame's input from the source on the same object; zeros while restarting or without a source.
    FirstPersonInputs Inputs() const;
    // Back to where the player started, input paused for restartSeconds of game time.
    void Restart();

    void Awake() override;

  private:
    Vec3 startPosition_{};
    Quat startRotation_{};
};

} // namespace cv
