#pragma once
// The consent screen of the start-up scene. Until the player has accepted once it asks at every start (child
// 2 is the dialog); either answer starts the ad service and moves on to `canvas`. The stored answer is what
// the ad service hands to the mediation partner and to its requests.
#include <string>

#include "engine/core/Component.h"

namespace cv {

class GameObject;

class UserConsent : public Behaviour {
  public:
    std::string policy;
    GameObject* canvas = nullptr;

    static constexpr int kDialogChild = 2;

    void OnEnable() override;

    void Ok();
    void No();
    void Continue();
    void PrivacyPolicy();
};

} // namespace cv
