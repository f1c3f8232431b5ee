#pragma once
// Tells the player, once per run and on screen, that progress is not being kept, with the store's reason:
// "progress cannot be saved: REASON". It is an ordinary UI object on a canvas that survives scene loads, so
// the window draws it like any other and a driver session reads it (/SaveNotice/Message.Text.text).
#include <string>

#include "engine/core/Component.h"

namespace cv {

class Engine;

class SaveNotice : public Behaviour {
  public:
    static constexpr const char* kObjectName = "SaveNotice";
    static constexpr float kShowSeconds = 10; // of real time, paused game or not

    // Watches the engine's store from the start of every frame; the first time it has a problem (at open
    // or at a failed write), the notice is built and shown.
    static void Install(Engine& engine);
    static std::string TextFor(const std::string& reason);

    void Update() override;

  private:
    float shownFor_ = 0;
};

} // namespace cv
