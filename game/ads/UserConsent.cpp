/*
 * Turns the stored answer or a button press into a start of the ad service and then leaves the
 * screen. OnEnable either shows the dialog and waits for Ok or No, or, when acceptance is already
 * stored, takes the accepting path by itself. Both routes end in Continue.
 */
#include "game/ads/UserConsent.h"

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefs.h"
#include "engine/core/Registry.h"
#include "engine/ui/Canvas.h"
#include "game/ads/AdsManagerWrapper.h"
#include "game/ads/PluginsInitialization.h"

namespace cv {
namespace {
void StartAds(bool agree) {
    if (AdsManagerWrapper* service = AdsManagerWrapper::Instance) service->initialize(agree);
}
} // namespace

void UserConsent::OnEnable() {
    if (Canvas* own = gameObject()->GetComponent<Canvas>()) own->SetEnabled(true);
    // A missing key reads as 0, the value a refusal also stores, so a player who refused is asked
    // again.
    if (Prefs::GetInt("isUserConsent", 0) == 0) {
        if (GameObject* dialog = gameObject()->Child(kDialogChild)) dialog->SetActive(true);
        return;
    }
    StartAds(true);
    Continue();
}

void UserConsent::Ok() {
    // Stored before StartAds, because the ad service passes on the stored answer.
    Prefs::SetInt("isUserConsent", 1);
    StartAds(true);
    Continue();
}

void UserConsent::No() {
    Prefs::SetInt("isUserConsent", 0);
    StartAds(false);
    Continue();
}

// Sets isConsent and "UserConsent" after a refusal too; only "isUserConsent" tells the two answers
// apart.
void UserConsent::Continue() {
    PluginsInitialization::isConsent = true;
    Prefs::SetInt("UserConsent", 1);
    if (canvas) canvas->SetActive(true);
    gameObject()->SetActive(false);
}

void UserConsent::PrivacyPolicy() {
    if (Application* app = Application::Current()) app->OpenURL(policy);
}

CV_REGISTER_CLASS(UserConsent) {
    r.Field("policy", &UserConsent::policy).Field("canvas", &UserConsent::canvas);
    r.Op("Ok", &UserConsent::Ok).Op("No", &UserConsent::No).Op("Continue", &UserConsent::Continue);
    r.Op("PrivacyPolicy", &UserConsent::PrivacyPolicy);
}

} // namespace cv
