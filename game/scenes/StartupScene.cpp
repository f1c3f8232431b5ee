// The start-up scene: the consent screen, the start-up canvas it leads to, the ad service with its six units
// and its offer and notice panels, and the analytics start-up. The ad service (with everything under it) and
// the analytics start-up survive every later scene load.
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/ui/BackButton.h"
#include "engine/ui/Button.h"
#include "game/ads/AdsManagerWrapper.h"
#include "game/ads/AdsUnitLoader.h"
#include "game/ads/AppOpen.h"
#include "game/ads/BannerAd.h"
#include "game/ads/FireBaseInitialization.h"
#include "game/ads/Interstitial.h"
#include "game/ads/PluginsInitialization.h"
#include "game/ads/Rewarded.h"
#include "game/ads/RewardedInterstitial.h"
#include "game/ads/UserConsent.h"
#include "game/frontend/InitialCanvas.h"
#include "game/rewards/RewardedInterPanel.h"
#include "game/rewards/UnlockCharacterPanel.h"
#include "game/scenes/GameContent.h"
#include "game/scenes/UiBuild.h"

namespace cv {
namespace {
using namespace uibuild;

// The start-up canvas keeps MakeCanvas's default order of 0, so 10 puts the consent screen over it
// while staying below the ad layer's 100.
constexpr int kConsentSortingOrder = 10;
constexpr int kAdsSortingOrder = 100; // the ad layer's panels cover every scene's screens

// Returns the canvas switched off, so that BuildConsentScreen can hand it to the consent
// component, which decides when it appears.
GameObject* BuildStartupCanvas(Scene& scene, const content::CaptionsContent::Startup& cap) {
    GameObject* canvas = MakeCanvas(scene, "StartupCanvas");
    canvas->AddComponent<InitialCanvas>();
    MakePanel(scene, canvas, "Background", Place::Fill(), palette::kBackdrop, "startup_background");
    MakeLabel(scene, canvas, "Title", cap.title, Place::Centre({900, 160}, {0, 80}), 96, palette::kGold);
    MakeLabel(scene, canvas, "Loading", cap.loading, Place::Centre({600, 60}, {0, -60}), 36);
    // Shown by the consent screen once consent is settled; its wait starts then.
    canvas->SetActive(false);
    return canvas;
}

// The start-up canvas must be built before this runs, because the consent component keeps a
// pointer to it. The buttons are bound to that same component, so it is added before them.
void BuildConsentScreen(Scene& scene, GameObject* startupCanvas, const content::SettingsContent& settings,
                        const content::CaptionsContent& captions) {
    const content::CaptionsContent::Consent& cap = captions.consent;
    GameObject* screen = MakeCanvas(scene, "ConsentScreen", kConsentSortingOrder);
    auto* consent = screen->AddComponent<UserConsent>();
    consent->policy = settings.links.privacyPolicy;
    consent->canvas = startupCanvas;

    // Child 0 and 1: the backdrop and the title; child 2: the dialog.
    MakePanel(scene, screen, "Backdrop", Place::Fill(), palette::kBackdrop, "startup_background");
    MakeLabel(scene, screen, "Title", captions.startup.title, Place::At({0.5f, 1}, {800, 120}, {0, -30}), 84,
              palette::kGold);
    // Third direct child of the screen, which gives it index 2. Make any further child of the
    // screen after this one, or the indices noted above shift.
    GameObject* dialog =
        MakePanel(scene, screen, "ConsentDialog", Place::Centre({940, 500}), palette::kPanel, "panel_rounded")
            ->gameObject();
    MakeLabel(scene, dialog, "Heading", cap.heading, Place::At({0.5f, 1}, {860, 70}, {0, -30}), 44,
              palette::kGold);
    // Anchor and pivot are both at the dialog's top centre, so the y offset is the distance from
    // the dialog's top edge to the line's top edge. Line1 covers 120 to 170 below that edge, Line2
    // 170 to 220 and Line3 220 to 270; a taller line needs the ones below it moved.
    MakeLabel(scene, dialog, "Line1", cap.line1, Place::At({0.5f, 1}, {860, 50}, {0, -120}), 30);
    MakeLabel(scene, dialog, "Line2", cap.line2, Place::At({0.5f, 1}, {860, 50}, {0, -170}), 30);
    MakeLabel(scene, dialog, "Line3", cap.line3, Place::At({0.5f, 1}, {860, 50}, {0, -220}), 26);

    Button* policy = MakeButton(scene, dialog, "PrivacyPolicyBtn", Place::At({0.5f, 0}, {360, 90}, {0, 150}),
                                "", palette::kPanelLight);
    AddCaption(scene, policy->gameObject(), cap.privacyPolicy, 28);
    BindClick(policy, consent, &UserConsent::PrivacyPolicy);
    // The offsets are measured to each button's middle: at 260 wide, this one spans -300 to -40
    // from the dialog's centre line and OkBtn spans 40 to 300, leaving a gap of 80. Both reach
    // from 30 to 130 above the bottom edge, under the policy button that starts at 150.
    Button* no = MakeButton(scene, dialog, "NoBtn", Place::At({0.5f, 0}, {260, 100}, {-170, 30}), "btn_plain",
                            palette::kRed);
    AddCaption(scene, no->gameObject(), cap.no, 40);
    BindClick(no, consent, &UserConsent::No);
    Button* ok = MakeButton(scene, dialog, "OkBtn", Place::At({0.5f, 0}, {260, 100}, {170, 30}), "btn_plain",
                            palette::kGreen);
    AddCaption(scene, ok->gameObject(), cap.ok, 40);
    BindClick(ok, consent, &UserConsent::Ok);
    // Shown by the consent screen only while no consent is stored.
    dialog->SetActive(false);
}

// Packs the unit ids into one compact JSON object, unit name to id, which is the text form
// AdsUnitLoader is given.
std::string AdIdsText(const content::AdUnitIds& ids) {
    // Starting from an explicit object makes an empty name list give "{}"; a default json value
    // would dump as "null".
    nlohmann::json j = nlohmann::json::object();
    // ForUnit must know each name in kUnitNames, since its result is dereferenced. A new unit has
    // to be added to both.
    for (auto name : content::AdUnitIds::kUnitNames)
        j[std::string(name)] = *ids.ForUnit(name);
    return j.dump();
}

// A dimmed full-screen panel with a window; returns the window. The panel is the window's parent.
GameObject* OfferWindow(Scene& scene, GameObject* canvas, const std::string& name, const std::string& title) {
    GameObject* panel = MakePanel(scene, canvas, name, Place::Fill(), palette::kDim)->gameObject();
    GameObject* window =
        MakePanel(scene, panel, "Window", Place::Centre({760, 440}), palette::kPanel, "panel_rounded")
            ->gameObject();
    MakeLabel(scene, window, "Title", title, Place::At({0.5f, 1}, {700, 80}, {0, -24}), 48, palette::kGold);
    // Only the panel is switched off and the window's own flag is left alone, so whoever opens the
    // offer must activate the parent of the returned window.
    panel->SetActive(false);
    return window;
}

// Adds the BackButton component as well as the caption, but binds no click: each caller has to
// connect the returned button to its own panel.
Button* NoThanksButton(Scene& scene, GameObject* window, const std::string& caption) {
    Button* b = MakeButton(scene, window, "NoThanksBtn", Place::At({0.5f, 0}, {320, 96}, {0, 30}),
                           "btn_plain", palette::kRed);
    b->gameObject()->AddComponent<BackButton>();
    AddCaption(scene, b->gameObject(), caption, 34);
    return b;
}

// Builds four panels, hidden to begin with, and stores each in the matching field of the ad
// manager, which reaches them through those pointers.
void BuildAdPanels(Scene& scene, GameObject* service, AdsManagerWrapper* ads,
                   const content::CaptionsContent::AdPanels& cap) {
    GameObject* canvas = MakeCanvas(scene, "AdsCanvas", kAdsSortingOrder);
    // MakeCanvas can only make a root object, so the parent is set afterwards. Under the service,
    // the canvas and its panels last as long as the service does.
    canvas->SetParent(service);

    // The countdowns write their labels when the panels open.
    GameObject* reward = OfferWindow(scene, canvas, "RewardedInterPanel", cap.rewardTitle);
    // The component goes on the full-screen panel, not on the window, so it sits on the very
    // object that is switched on and off.
    auto* rewardPanel = reward->Parent()->AddComponent<RewardedInterPanel>();
    MakeLabel(scene, reward, "Hint", cap.rewardHint, Place::At({0.5f, 1}, {700, 50}, {0, -120}), 30);
    rewardPanel->msg =
        MakeLabel(scene, reward, "Count", "", Place::Centre({200, 120}, {0, 10}), 96, palette::kGold);
    BindClick(NoThanksButton(scene, reward, cap.noThanks), rewardPanel, &RewardedInterPanel::Nothanks);
    ads->RewardPanel = rewardPanel;

    GameObject* unlock = OfferWindow(scene, canvas, "UnlockCharacterPanel", cap.unlockTitle);
    auto* unlockPanel = unlock->Parent()->AddComponent<UnlockCharacterPanel>();
    unlockPanel->msg = MakeLabel(scene, unlock, "Countdown", "", Place::Centre({700, 80}, {0, 30}), 40);
    BindClick(NoThanksButton(scene, unlock, cap.noThanks), unlockPanel, &UnlockCharacterPanel::Nothanks);
    ads->UnlockPanel = unlockPanel;

    GameObject* none = OfferWindow(scene, canvas, "NoRewardedNotifierPanel", cap.noVideoTitle);
    MakeLabel(scene, none, "Message", cap.noVideoMessage, Place::Centre({700, 80}, {0, 30}), 30);
    Button* close = MakeButton(scene, none, "OkBtn", Place::At({0.5f, 0}, {260, 96}, {0, 30}), "btn_plain",
                               palette::kGreen);
    AddCaption(scene, close->gameObject(), cap.ok, 36);
    // This panel has no component of its own, so the manager closes it. The fixed argument is the
    // dimmed parent; passing the window would leave the dimming on screen.
    BindClick(close, ads, &AdsManagerWrapper::HidePanel, Value(none->Parent()));
    ads->NoRewardedNotifierPanel = none->Parent();

    // Not made with OfferWindow: it has no window and no button, so the player cannot dismiss it.
    // Its backdrop is fully opaque, where the offers dim with an alpha of 0.6.
    GameObject* notice =
        MakePanel(scene, canvas, "AdsNotifierPanel", Place::Fill(), palette::kBackdrop)->gameObject();
    MakeLabel(scene, notice, "Message", cap.adStarting, Place::Centre({800, 100}), 48, palette::kGold);
    notice->SetActive(false);
    ads->AdsNotifierPanel = notice;
}

// The manager component comes first because the later steps fill in its fields and bind a button
// to it.
void BuildAdService(Scene& scene, const content::SettingsContent& settings,
                    const content::CaptionsContent& captions) {
    GameObject* service = scene.CreateObject("AdsManager");
    auto* ads = service->AddComponent<AdsManagerWrapper>();
    service->AddComponent<PluginsInitialization>();
    // The units take their ids from the loader when the service is set up.
    service->AddComponent<AdsUnitLoader>()->AdsIdsData = AdIdsText(settings.adUnits);
    ads->testDeviceIds = settings.testDeviceIds;

    ads->_inter = scene.CreateObject("Interstitial", service)->AddComponent<Interstitial>();
    ads->_rewarded = scene.CreateObject("Rewarded", service)->AddComponent<Rewarded>();
    // Both banners are the same class. What tells them apart here is the object's name and the
    // manager field that holds each one.
    ads->_banner = scene.CreateObject("TopBanner", service)->AddComponent<BannerAd>();
    ads->_rectBanner = scene.CreateObject("RectBanner", service)->AddComponent<BannerAd>();
    ads->_appOpen = scene.CreateObject("AppOpen", service)->AddComponent<AppOpen>();
    ads->_rewardInter =
        scene.CreateObject("RewardedInterstitial", service)->AddComponent<RewardedInterstitial>();
    BuildAdPanels(scene, service, ads, captions.ads);
}

// Scene 0's builder. The start-up canvas has to be built before the consent screen that refers to
// it.
void BuildStartupScene(Scene& scene) {
    const GameContent& content = GameContent::Get();
    BuildAdService(scene, content.settings, content.captions);
    scene.CreateObject("FireBaseInitialization")->AddComponent<FireBaseInitialization>();
    GameObject* startupCanvas = BuildStartupCanvas(scene, content.captions.startup);
    BuildConsentScreen(scene, startupCanvas, content.settings, content.captions);
}

// Static initialisation runs the lambda, so the builder is registered without a call from
// elsewhere; the bool exists only to give the lambda a place to run. Only the function is stored,
// and the content is read later, when the scene is built. If this goes into a static library, make
// sure the linker keeps the object file, as nothing refers to it by name.
const bool registered = [] {
    Engine::RegisterSceneBuilder(0, "start-up", BuildStartupScene);
    return true;
}();
} // namespace
} // namespace cv
