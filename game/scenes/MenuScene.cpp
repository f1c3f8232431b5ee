// The menu scene: the main panel (spinning play button, a row of round buttons and the support-us video), the
// settings sub-screen (volumes and steering option, with the rectangle banner while it is open) and the
// more-games sub-screen, all driven by MainManager; from the settings, the desktop player's page and its
// controls page, driven by DesktopSettings.
#include <array>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/ui/BackButton.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "game/ads/AdShower.h"
#include "game/frontend/AdsBridge.h"
#include "game/frontend/AllGameIcons.h"
#include "game/frontend/DesktopSettings.h"
#include "game/frontend/MainManager.h"
#include "game/scenes/GameContent.h"
#include "game/scenes/UiBuild.h"

namespace cv {
namespace {
using namespace uibuild;

// The ad kit's top banner is at most this tall on a landscape screen (its adaptive size); the title sits
// below it.
constexpr float kTopBanner = 90;

// A window over the dimmed menu, hidden until opened: returns the window; the sub-screen itself is window's
// parent.
GameObject* DialogWindow(Scene& scene, GameObject* screens, const std::string& name, const std::string& title,
                         Vec2 windowSize, Vec2 offset) {
    // The screen fills its parent and holds the dim panel as child 0 and the window as child 1.
    // Callers reach the screen through window->Parent(), so the window must stay a direct child of
    // it.
    GameObject* screen = MakeGroup(scene, screens, name, Place::Fill());
    MakePanel(scene, screen, "Dim", Place::Fill(), palette::kDim);
    GameObject* window = MakePanel(scene, screen, "Window", Place::Centre(windowSize, offset),
                                   palette::kPanel, "panel_rounded")
                             ->gameObject();
    MakeLabel(scene, window, "Title", title, Place::At({0.5f, 1}, {600, 80}, {0, -20}), 52, palette::kGold);
    // The screen is switched off, not the window, so whoever opens the dialog has to activate the
    // window's parent.
    screen->SetActive(false);
    return window;
}

// A sub-screen of the menu, closed back to the menu.
GameObject* SubScreen(Scene& scene, GameObject* screens, const std::string& name, const std::string& title,
                      Vec2 windowSize, MainManager* manager, Vec2 offset = {}) {
    GameObject* window = DialogWindow(scene, screens, name, title, windowSize, offset);
    Button* close = MakeButton(scene, window, "CloseBtn", Place::At({1, 1}, {90, 90}, {-14, -14}),
                               "btn_close", palette::kRed, "btn_close_pressed");
    close->gameObject()->AddComponent<BackButton>();
    // The handler is given the whole screen, dim panel included, so one CrossBtn serves each
    // sub-screen made here.
    BindClick(close, manager, &MainManager::CrossBtn, Value(window->Parent()));
    return window;
}

// The rectangle banner's size on the reference canvas: the window keeps to the right of it.
constexpr Vec2 kRectBanner{300, 250};

// Returns the window rather than the screen because BuildDesktop puts its button inside it;
// BuildMenuScene takes the parent for SettingsScreen.
GameObject* BuildSettings(Scene& scene, GameObject* screens, MainManager* m,
                          const content::CaptionsContent& cap) {
    // The offset is 300 * 0.5 - 60 = 90, so the 820 wide window spans from 320 left of the centre
    // to 500 right of it.
    GameObject* window = SubScreen(scene, screens, "SettingsScreen", cap.menu.settings, {820, 560}, m,
                                   {kRectBanner.x * 0.5f - 60, 0});
    // Open, the rectangle banner shows at the bottom left instead of the top banner, which comes back when it
    // closes.
    window->Parent()->AddComponent<AdShower>()->ShowRectBanner = true;
    // Builds one caption and slider pair at the same height. Since y is measured from the window's
    // top edge, lower rows have more negative values. The caption ends at x 250 and the slider
    // runs from 270 to 770, inside the window's 820.
    auto volumeRow = [&](const std::string& name, const std::string& caption, float y,
                         void (MainManager::*op)()) {
        MakeLabel(scene, window, name + "Label", caption, Place::At({0, 1}, {200, 90}, {50, y}), 34,
                  palette::kText, TextAnchor::MiddleLeft);
        Slider* s = MakeSlider(scene, window, name + "Slider", Place::At({0, 1}, {500, 90}, {270, y}));
        BindValueChanged(s, m, op);
        return s;
    };
    // The bound handlers take no argument, so the manager is handed the sliders themselves.
    m->MusicSlider = volumeRow("Music", cap.settings.music, -120, &MainManager::SetMusic);
    m->SoundSlider = volumeRow("Sound", cap.settings.sound, -230, &MainManager::SetSound);

    MakeLabel(scene, window, "SteeringLabel", cap.settings.steering,
              Place::At({0.5f, 1}, {600, 50}, {0, -330}), 34);
    GameObject* steer = MakeGroup(scene, window, "SteerBtn", Place::At({0.5f, 0}, {720, 130}, {0, 40}));
    // The caption is a reference into the loaded captions, not a copy, so these entries are only
    // for use while the screen is being built.
    struct Option {
        const char* name;
        const char* sprite;
        const std::string& caption;
    };
    const std::array<Option, 3> options{{{"Wheel", "steer_wheel", cap.settings.wheel},
                                         {"Buttons", "steer_buttons", cap.settings.buttons},
                                         {"Tilt", "steer_tilt", cap.settings.tilt}}};
    // The centres fall at -240, 0 and 240, which splits the 720 wide group into thirds and leaves
    // 40 between the 200 wide buttons.
    for (int i = 0; i < int(options.size()); ++i) {
        Button* b = MakeButton(scene, steer, options[size_t(i)].name,
                               Place::Centre({200, 120}, {-240.0f + 240.0f * i, 0}),
                               options[size_t(i)].sprite, palette::kPanelLight);
        // Child 0 of each option is its selection mark.
        MakeImage(scene, b->gameObject(), "Mark", Place::At({1, 1}, {44, 44}, {-6, -6}), "mark_selected",
                  palette::kGold);
        AddCaption(scene, b->gameObject(), options[size_t(i)].caption,
                   Place::At({0.5f, 0}, {200, 36}, {0, 6}), 24);
        // The value sent is the position in the options array, which is also the button's child
        // index in the row. Reordering the array changes which number each steering option sends.
        BindClick(b, m, &MainManager::SteeringOptions, Value(i));
    }
    // The manager gets the row, not the single buttons; its children are the options in index
    // order, each with its mark as child 0.
    m->SteerBtn = steer;
    return window;
}

// A page reached from another sub-screen: its back button returns there rather than to the menu. Kept below
// the top banner, which shows while it is open.
GameObject* Page(Scene& scene, GameObject* screens, const std::string& name, const std::string& title,
                 Vec2 windowSize, Vec2 offset, Button*& back) {
    // Uses DialogWindow directly because SubScreen would add a close button bound to the main
    // manager. The back button is handed out through the reference unbound, and the caller must
    // connect it.
    GameObject* window = DialogWindow(scene, screens, name, title, windowSize, offset);
    back = MakeButton(scene, window, "BackBtn", Place::At({1, 1}, {84, 84}, {-14, -14}), "btn_back",
                      palette::kRed);
    back->gameObject()->AddComponent<BackButton>();
    return window;
}

// A row of options under a caption; child 0 of each is its selection mark.
GameObject* OptionRow(Scene& scene, GameObject* window, const std::string& name, const std::string& caption,
                      float y, float width, const std::vector<const std::string*>& options,
                      DesktopSettings* d, void (DesktopSettings::*op)(int)) {
    // The caption occupies x 36 to 266 and the options start at 276, so a longer caption has no
    // room to grow to the right.
    MakeLabel(scene, window, name + "Label", caption, Place::At({0, 1}, {230, 76}, {36, y}), 30,
              palette::kText, TextAnchor::MiddleLeft);
    GameObject* row = MakeGroup(scene, window, name, Place::At({0, 1}, {520, 76}, {276, y}));
    for (size_t i = 0; i < options.size(); ++i) {
        // Options are placed from the row's left edge with a gap of 14. Three of width 160 start
        // at 0, 174 and 348 and end at 508; two of width 245 end at 504. Both fit the 520 wide
        // row, but a fourth option of width 160 would not.
        Button* b = MakeButton(scene, row, "Option" + std::to_string(i),
                               Place::At({0, 0.5f}, {width, 70}, {float(i) * (width + 14), 0}), "btn_plain",
                               palette::kPanelLight);
        MakeImage(scene, b->gameObject(), "Mark", Place::At({1, 1}, {30, 30}, {-4, -4}), "mark_selected",
                  palette::kGold);
        AddCaption(scene, b->gameObject(), *options[i], 24);
        // The handler receives the option's index, so the order of the list passed in must agree
        // with the numbers that handler expects.
        BindClick(b, d, op, Value(int(i)));
    }
    return row;
}

// Adds the entry button to the settings window, then builds the desktop page and the controls page
// beside the settings under the same screens group. DesktopSettings receives the option rows and
// the screens it switches between.
void BuildDesktop(Scene& scene, GameObject* screens, GameObject* settingsWindow, DesktopSettings* d,
                  const content::CaptionsContent& cap) {
    const auto& dc = cap.desktop;
    Button* open = MakeButton(scene, settingsWindow, "DesktopBtn", Place::At({0, 1}, {190, 60}, {24, -24}),
                              "btn_plain", palette::kBlue);
    AddCaption(scene, open->gameObject(), dc.open, 24);
    BindClick(open, d, &DesktopSettings::OpenDesktop);

    // Shared by both pages: the second Page call overwrites it, so each back button has to be
    // bound before the next page is made.
    Button* back = nullptr;
    GameObject* window = Page(scene, screens, "DesktopScreen", dc.title, {820, 520}, {0, -20}, back);
    BindClick(back, d, &DesktopSettings::BackToSettings);
    // The three rows are 76 high and step down by 96, from -110 to -206 to -302, which leaves 20
    // between them.
    d->DisplayBtn = OptionRow(scene, window, "DisplayBtn", dc.display, -110, 245,
                              {&dc.window, &dc.fullScreen}, d, &DesktopSettings::SetDisplay);
    d->QualityBtn = OptionRow(scene, window, "QualityBtn", dc.quality, -206, 160,
                              {&dc.automatic, &dc.low, &dc.high}, d, &DesktopSettings::SetQuality);
    d->FpsBtn =
        OptionRow(scene, window, "FpsBtn", dc.fps, -302, 160, {&dc.off, &dc.on}, d, &DesktopSettings::SetFps);
    Button* controls = MakeButton(scene, window, "ControlsBtn", Place::At({0.5f, 0}, {300, 76}, {0, 32}),
                                  "btn_plain", palette::kBlue);
    AddCaption(scene, controls->gameObject(), dc.controls, 28);
    BindClick(controls, d, &DesktopSettings::OpenControls);
    // The screen is stored, not the window, because the screen is the object that starts inactive.
    d->DesktopScreen = window->Parent();

    // The same rows as the window's key help: one list for both.
    GameObject* page = Page(scene, screens, "ControlsScreen", dc.controls, {1200, 540}, {0, -30}, back);
    // By now the variable holds the controls page's button, which gets its own handler for leaving
    // that page.
    BindClick(back, d, &DesktopSettings::CloseControls);
    const content::ControlsContent& rows = GameContent::Get().controls;
    // Lays out one list as pairs of labels, the press on the left and its effect on the right,
    // both at the same height. An empty list leaves just the heading.
    auto column = [&](const std::string& name, const std::string& heading,
                      const std::vector<content::ControlRow>& list, float x) {
        GameObject* col = MakeGroup(scene, page, name, Place::At({0, 1}, {580, 420}, {x, -104}));
        MakeLabel(scene, col, "Heading", heading, Place::At({0, 1}, {580, 36}, {0, 0}), 28, palette::kGold);
        for (size_t i = 0; i < list.size(); ++i) {
            // The first row starts 44 down, clear of the 36 high heading, and each further row is
            // 36 lower. The tenth row starts at -368 and ends at -402, inside the 420 high column;
            // an eleventh would end at -438 and run past it.
            float y = -44 - 36 * float(i);
            MakeLabel(scene, col, "Press" + std::to_string(i), list[i].press,
                      Place::At({0, 1}, {200, 34}, {0, y}), 22, palette::kGold, TextAnchor::MiddleLeft);
            MakeLabel(scene, col, "Does" + std::to_string(i), list[i].does,
                      Place::At({0, 1}, {370, 34}, {210, y}), 22, palette::kText, TextAnchor::MiddleLeft);
        }
    };
    // The columns are 580 wide and start at 24 and 612, so they end at 604 and 1192 within the
    // 1200 wide window.
    column("Keys", dc.keys, rows.keys, 24);
    column("Gamepad", dc.gamepad, rows.gamepad, 612);
    d->ControlsScreen = page->Parent();
}

// Fills the icon component with the whole catalogue, but creates three buttons however many games
// the catalogue holds.
void BuildMoreGames(Scene& scene, GameObject* screens, MainManager* m, const content::CaptionsContent& cap) {
    GameObject* window = SubScreen(scene, screens, "MoreGamesScreen", cap.menu.moreGames, {920, 520}, m);
    GameObject* panel = MakeGroup(scene, window, "IconsPanel", Place::Centre({860, 260}, {0, -10}));
    auto* icons = panel->AddComponent<AllGameIcons>();
    const auto& catalogue = GameContent::Get().moreGames;
    for (const auto& g : catalogue.games)
        icons->icon.push_back({g.packageName, g.icon, g.iconPressed});
    icons->changeTime = catalogue.changeTime;
    // The handlers take no index, so each button needs its own. The array pairs button i with
    // Game(i + 1) and must keep the same order as GameImages.
    void (AllGameIcons::*ops[])() = {&AllGameIcons::Game1, &AllGameIcons::Game2, &AllGameIcons::Game3};
    for (int i = 0; i < 3; ++i) {
        Button* b = MakeButton(scene, panel, "Icon" + std::to_string(i + 1),
                               Place::Centre({240, 240}, {-290.0f + 290.0f * i, 0}), "", Color::White());
        AddAnimator(b->gameObject(), {"IconsChanged"});
        BindClick(b, icons, ops[i]);
        // Pushed in the order of creation, so entry 0 is the button bound to Game1.
        icons->GameImages.push_back(b->gameObject());
    }
    MakeLabel(scene, window, "Hint", cap.menu.moreGamesHint, Place::At({0.5f, 0}, {800, 40}, {0, 24}), 26);
}

// Builds the manager first, since the buttons bind to it, then the main panel, then the
// sub-screens. The main panel's first two buttons are bound last because one of them needs a
// component that exists only after the sub-screens are built.
void BuildMenuScene(Scene& scene) {
    const content::CaptionsContent& cap = GameContent::Get().captions;
    GameObject* holder = scene.CreateObject("MainManager");
    auto* m = holder->AddComponent<MainManager>();

    GameObject* canvas = MakeCanvas(scene, "MenuCanvas");
    MakePanel(scene, canvas, "Background", Place::Fill(), palette::kBackdrop, "menu_background");
    MakeLabel(scene, canvas, "Title", cap.menu.title, Place::At({0.5f, 1}, {800, 100}, {0, -kTopBanner - 10}),
              76, palette::kGold);

    GameObject* main = MakeGroup(scene, canvas, "MainPanel", Place::Fill());
    Button* play = MakeButton(scene, main, "PlayBtn", Place::Centre({230, 230}, {0, 25}), "btn_play",
                              palette::kGreen, "btn_play_pressed");
    BindClick(play, m, &MainManager::PlayGame);
    MakeLabel(scene, main, "PlayLabel", cap.menu.play, Place::Centre({300, 50}, {0, -122}), 40);
    struct Round {
        const char* name;
        const char* sprite;
        const std::string& caption;
        Color colour;
    };
    // The order matters beyond the layout: the bindings further down pick buttons by position,
    // from 0 for settings to 4 for exit. Moving an entry means moving its binding too.
    const std::array<Round, 5> row{{{"SettingsBtn", "btn_settings", cap.menu.settings, palette::kBlue},
                                    {"MoreGamesBtn", "btn_more_games", cap.menu.moreGames, palette::kGold},
                                    {"RateUsBtn", "btn_rate", cap.menu.rateUs, palette::kGold},
                                    {"MoreAppsBtn", "btn_more_apps", cap.menu.moreApps, palette::kBlue},
                                    {"ExitBtn", "btn_exit", cap.menu.exit, palette::kRed}}};
    std::array<Button*, 5> buttons{};
    for (size_t i = 0; i < row.size(); ++i) {
        // Five buttons spaced 220 apart give x from -440 to 440, so the row is centred on the
        // panel.
        float x = -440.0f + 220.0f * float(i);
        buttons[i] = MakeButton(scene, main, row[i].name, Place::At({0.5f, 0}, {130, 130}, {x, 75}),
                                row[i].sprite, row[i].colour);
        MakeLabel(scene, main, std::string(row[i].name) + "Label", row[i].caption,
                  Place::At({0.5f, 0}, {210, 40}, {x, 22}), 26);
    }

    // A video to support the game, right of the play button: the ad service's countdown offer of a rewarded
    // interstitial, or a plain interstitial when it has none.
    Button* support = MakeButton(scene, main, "SupportBtn", Place::At({1, 0.5f}, {130, 130}, {-110, 25}),
                                 "btn_video", palette::kOfferTint);
    MakeLabel(scene, main, "SupportBtnLabel", cap.menu.support, Place::At({1, 0.5f}, {210, 40}, {-70, -62}),
              26);
    // Calls a free function and captures nothing, so this button does not depend on the manager.
    support->AddClickListener([] { frontend::ShowRewardedInterstitialOffer(); });

    GameObject* screens = MakeGroup(scene, canvas, "Screens", Place::Fill());
    // The build order fixes the children of the screens group: settings is 0, more games 1, then
    // the desktop and controls pages. The icon binding below looks up child 1, so a screen
    // inserted before it would break that lookup.
    GameObject* settings = BuildSettings(scene, screens, m, cap);
    BuildMoreGames(scene, screens, m, cap);
    auto* desktop = holder->AddComponent<DesktopSettings>();
    // Set from the window's parent, so that returning from the desktop page can show the whole
    // settings screen.
    desktop->SettingsScreen = settings->Parent();
    BuildDesktop(scene, screens, settings, desktop, cap);
    // The group is inactive as well as each screen in it, so showing a sub-screen takes both being
    // switched on.
    screens->SetActive(false);

    // The values 0 and 1 match the positions of the settings and more games screens in the group.
    BindClick(buttons[0], m, &MainManager::BtnEvent, Value(0));
    // This button gets two handlers, and their order of binding matters. The second is found with
    // the search flag set to true because the icons sit under a screen that is still inactive
    // here.
    BindClick(buttons[1], m, &MainManager::BtnEvent, Value(1));
    // Shown first, then drawn, so the icons never show a stale draw.
    BindClick(buttons[1], screens->Child(1)->GetComponentInChildren<AllGameIcons>(true),
              &AllGameIcons::ChangeRandomIcons);
    BindClick(buttons[2], m, &MainManager::RateUs);
    BindClick(buttons[3], m, &MainManager::MoreAppslink);
    BindClick(buttons[4], m, &MainManager::ExitGame);

    // The manager's references are filled in at the end, once the objects they point to exist; a
    // renamed or moved object needs no change here as long as its pointer is kept.
    m->Screens = screens;
    m->MainPanel = main;
    m->PlayBtn = play->gameObject();
    m->MusicSource = MakeAudio(scene, holder, "MenuMusic", "menu_music", true, true);
    m->SoundSource = MakeAudio(scene, holder, "MenuSound", "ui_click", false, false);
}

// The constant exists so that its initialiser runs during static initialisation and registers the
// scene under number 1. The registration therefore has to work before main starts.
const bool registered = [] {
    Engine::RegisterSceneBuilder(1, "menu", BuildMenuScene);
    return true;
}();
} // namespace
} // namespace cv
