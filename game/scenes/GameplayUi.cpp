// The in-level UI on the 1280 x 720 reference canvas: the HUD along the top, the driving controls at the
// bottom (steering on the left, pedals on the right), the on-foot and shooting controls in the same places,
// and the screens of Screens on top of everything.
#include <optional>
#include <string>
#include <utility>

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/ui/BackButton.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Slider.h"
#include "engine/ui/TouchButton.h"
#include "engine/ui/TouchJoystick.h"
#include "game/ads/AdShower.h"
#include "game/ads/Banner.h"
#include "game/ads/ShowAds.h"
#include "game/driving/LookButton.h"
#include "game/driving/MouseDrag.h"
#include "game/frontend/Sounds.h"
#include "game/mission/GamePlay.h"
#include "game/mission/GameplayLayout.h"
#include "game/mission/Timer.h"
#include "game/mission/UIManager.h"
#include "game/rewards/RewardedVideo.h"
#include "game/rewards/TimesUpVideo.h"
#include "game/scenes/GameplayBuild.h"
#include "game/scenes/UiBuild.h"
#include "kits/minimap/Minimap.h"

namespace cv::gameplay {
namespace {
using uibuild::Place;
namespace pal = uibuild::palette;

// Anchors are fractions of the parent's width and height, with y counted from the bottom, so the
// offset that moves a control inward is negative from the right and top edges and positive from
// the left and bottom ones. The Cash panel at kTopLeft with offset (20, -20) lies 20 units in from
// the left and 20 down from the top.
constexpr Vec2 kBottomLeft{0, 0};
constexpr Vec2 kBottomRight{1, 0};
constexpr Vec2 kTopLeft{0, 1};
constexpr Vec2 kTopRight{1, 1};
constexpr Vec2 kTop{0.5f, 1};
constexpr Vec2 kBottom{0.5f, 0};

// The caption is added as a child once the button exists, so it takes the first free child index.
// Where code counts on child 0 being something else, as with the steering options' "selected"
// mark, the button and its caption are made separately instead.
Button* LabelledButton(Scene& s, GameObject* parent, const std::string& name, const Place& place,
                       const std::string& sprite, Color colour, const std::string& caption,
                       int fontSize = 34) {
    Button* b = uibuild::MakeButton(s, parent, name, place, sprite, colour);
    uibuild::AddCaption(s, b->gameObject(), caption, fontSize);
    return b;
}

// A hold control: a picture whose presses and releases the driving helper binds.
GameObject* HoldControl(Scene& s, GameObject* parent, const std::string& name, const Place& place,
                        const std::string& sprite) {
    // No callback is bound here: the trigger is left empty, and the returned object has to be
    // stored in the refs so that the press and release handlers can be attached later. A Button
    // would not do, because it reports a finished click and not how long the finger stays down.
    Image* img = uibuild::MakePanel(s, parent, name, place, Color::White(), sprite);
    img->gameObject()->AddComponent<EventTrigger>();
    return img->gameObject();
}

// A full-screen dimmed screen with a centred window; returns the window.
GameObject* MakeScreen(Scene& s, GameObject* screens, const std::string& name, Vec2 windowSize,
                       const std::string& title, Color titleColour, GameObject** screenOut) {
    // The dimmed panel is the screen itself: hiding it hides the window and everything in it, so
    // this is the object that the click handlers get and that the layout registers. The window is
    // returned separately because the content is placed relative to it. Callers reuse one variable
    // for screenOut, so bind a screen's handlers before making the next screen.
    Image* dim = uibuild::MakePanel(s, screens, name, Place::Fill(), pal::kDim);
    *screenOut = dim->gameObject();
    Image* window = uibuild::MakePanel(s, dim->gameObject(), "Window", Place::Centre(windowSize), pal::kPanel,
                                       "panel_round");
    // The title starts 20 units below the window's top edge and is 80 tall, so it ends at 100.
    // Body text in the windows starts at 110 or lower to stay clear of it.
    uibuild::MakeLabel(s, window->gameObject(), "Title", title,
                       Place::At(kTop, {windowSize.x - 160, 80}, {0, -20}), 48, titleColour);
    return window->gameObject();
}

// Several of these panels are read by child index, so the part that other code drives is created
// first and decorations after it. The left column is stacked by hand: cash ends at 20 + 70 = 90
// and health starts at 102, health ends at 136 and the minimap starts at 150. Changing one height
// means moving everything below it, including the gangster rows made in ShootingControls.
void Hud(Build& b, GameObject* canvas) {
    Scene& s = b.scene;
    // Cash total, top left.
    Image* cash = uibuild::MakePanel(s, canvas, "Cash", Place::At(kTopLeft, {300, 70}, {20, -20}),
                                     pal::kPanel, "panel_round");
    uibuild::MakeImage(s, cash->gameObject(), "Icon", Place::At({0, 0.5f}, {54, 54}, {10, 0}), "icon_cash",
                       pal::kGold);
    // The left inset of 74 clears the icon, which starts at 10 and is 54 wide, so it ends at 64.
    // The zero is a placeholder until the UI manager writes the real total.
    b.ui->Cash_text = uibuild::MakeLabel(s, cash->gameObject(), "Amount", "0", Place::Fill({74, 0}, {12, 0}),
                                         38, pal::kGold, TextAnchor::MiddleLeft);

    // Health bar under it: child 0 is the fill, full at start.
    Image* health = uibuild::MakePanel(s, canvas, "HealthBar", Place::At(kTopLeft, {300, 34}, {20, -102}),
                                       pal::kTrack, "bar_track");
    // The fill must stay the first child, so the heart icon is added after it. The last argument
    // is the starting amount: 1 here for full health, while the park bar below starts at 0.
    uibuild::MakeFillImage(s, health->gameObject(), "Fill", Place::Fill({4, 4}, {4, 4}), "bar_fill",
                           pal::kRed, 1);
    uibuild::MakeImage(s, health->gameObject(), "Icon", Place::At({0, 0.5f}, {30, 30}, {6, 0}), "icon_heart",
                       pal::kText);
    b.refs.healthBar = health->gameObject();

    // Minimap under the health bar: child 0 carries the map.
    Image* mapFrame = uibuild::MakePanel(s, canvas, "Minimap", Place::At(kTopLeft, {220, 220}, {20, -150}),
                                         pal::kPanel, "minimap_frame");
    GameObject* map = uibuild::MakeGroup(s, mapFrame->gameObject(), "Map", Place::Fill({8, 8}, {8, 8}));
    auto* minimap = map->AddComponent<Minimap>();
    minimap->scale = 0.55f;
    // Half of the map's inner size: the frame is 220 wide and the group is inset by 8 on each
    // side, which leaves 204, so the radius is 102. Change it together with the frame size or the
    // insets.
    minimap->radius = 102;
    minimap->rotateWithTarget = true;
    b.refs.minimap = mapFrame->gameObject();

    // The clock, top centre.
    Image* clock = uibuild::MakePanel(s, canvas, "Clock", Place::At(kTop, {220, 76}, {0, -18}), pal::kPanel,
                                      "panel_round");
    // The Timer component was added with the game manager object, before the UI is built, and it
    // gets its label here. Without this assignment the clock would have nothing to write to.
    b.timer->timer =
        uibuild::MakeLabel(s, clock->gameObject(), "Time", "00:00", Place::Fill(), 46, pal::kText);

    // The park bar under the clock, hidden until the van stands in a spot: child 0 is the fill.
    Image* park = uibuild::MakePanel(s, canvas, "ParkBar", Place::At(kTop, {440, 44}, {0, -108}), pal::kTrack,
                                     "bar_track");
    // Created before the caption so that it stays child 0 and the caption is drawn over it.
    // StageTriggers later gives this one bar to both vehicles and to the character, so the bar
    // must exist before the triggers are attached.
    uibuild::MakeFillImage(s, park->gameObject(), "Fill", Place::Fill({4, 4}, {4, 4}), "bar_fill",
                           pal::kGreen, 0);
    uibuild::AddCaption(s, park->gameObject(), b.captions.gameplay.parking, 26);
    park->gameObject()->SetActive(false);
    b.refs.parkBar = park->gameObject();

    // The distance to the current target, right of the clock; child 0 is the label the goal arrow writes.
    Image* distance = uibuild::MakePanel(s, canvas, "Distance", Place::At(kTop, {150, 56}, {195, -28}),
                                         pal::kPanel, "panel_round");
    // Starts empty and inside a hidden panel, so no distance is seen until there is a target. The
    // panel is 150 wide and centred 195 right of the middle, so its left edge is at 120, 10 units
    // past the clock's edge at 110.
    uibuild::MakeLabel(s, distance->gameObject(), "Metres", "", Place::Fill(), 32, pal::kGold);
    distance->gameObject()->SetActive(false);
    b.refs.distancePanel = distance->gameObject();
}

// The order in which the children of the panel are created is part of the contract: pedals,
// steering, hand brake, gear, camera and look are children 0 to 5. A new control belongs at the
// end, or the indexes of those after it shift. The refs filled in here are read by BuildUi
// straight afterwards to register the controls with the layout.
void CarControls(Build& b, GameObject* canvas) {
    Scene& s = b.scene;
    auto& c = b.refs.car;
    c.panel = uibuild::MakeGroup(s, canvas, "CarControls", Place::Fill());

    // Child 0: the pedals, bottom right.
    GameObject* pedals = uibuild::MakeGroup(s, c.panel, "Pedals", Place::Fill());
    // The bottom right row is spaced by hand from the right edge: gas covers 40 to 180, the brake
    // 200 to 340 and the hand brake 370 to 490. Widening one of them means moving its neighbours
    // to the left.
    c.gas = HoldControl(s, pedals, "Gas", Place::At(kBottomRight, {140, 220}, {-40, 40}), "pedal_gas");
    c.brake = HoldControl(s, pedals, "Brake", Place::At(kBottomRight, {140, 170}, {-200, 40}), "pedal_brake");

    // Child 1: the steering group, bottom left: child 0 the wheel, child 1 the left/right buttons.
    c.steeringGroup = uibuild::MakeGroup(s, c.panel, "Steering", Place::Fill());
    // The wheel and the left and right buttons fill the same corner as alternatives, so each has
    // its own child under the steering group and one can be shown without the other. Both are left
    // active here; the choice between them is made elsewhere.
    c.steeringWheel =
        uibuild::MakePanel(s, c.steeringGroup, "SteeringWheel", Place::At(kBottomLeft, {280, 280}, {40, 40}),
                           Color::White(), "wheel")
            ->gameObject();
    c.steerButtons = uibuild::MakeGroup(s, c.steeringGroup, "SteerButtons", Place::Fill());
    c.left = HoldControl(s, c.steerButtons, "Left", Place::At(kBottomLeft, {150, 150}, {40, 50}), "btn_left");
    c.right =
        HoldControl(s, c.steerButtons, "Right", Place::At(kBottomLeft, {150, 150}, {220, 50}), "btn_right");

    // Child 2: the hand brake, lock shown and release hidden.
    GameObject* hand = uibuild::MakeGroup(s, c.panel, "HandBrake", Place::Fill());
    // Both hand brake buttons use this one place, because they are two states of the same control.
    // One must be hidden whenever the other is shown, otherwise the one created later covers the
    // other.
    Place handPlace = Place::At(kBottomRight, {120, 120}, {-370, 40});
    c.handBrakeLock =
        uibuild::MakeButton(s, hand, "Lock", handPlace, "btn_handbrake", Color::White())->gameObject();
    c.handBrakeRelease =
        uibuild::MakeButton(s, hand, "Release", handPlace, "btn_handbrake_on", pal::kRed)->gameObject();
    c.handBrakeRelease->SetActive(false);

    // Child 3: the gear, above the gas pedal: child 0 forward, child 1 reverse.
    Button* gear = uibuild::MakeButton(s, c.panel, "Gear", Place::At(kBottomRight, {140, 150}, {-40, 290}),
                                       "gear", pal::kPanel);
    c.gear = gear->gameObject();
    // The two letters share the gear button's area and one is visible at a time, starting with
    // forward to match the hidden reverse label below. BuildUi passes the forward label to the
    // layout, so its active state can tell which gear is selected.
    c.gearForward =
        uibuild::MakeLabel(s, c.gear, "D", b.captions.gameplay.drive, Place::Fill(), 64, pal::kGreen)
            ->gameObject();
    c.gearReverse =
        uibuild::MakeLabel(s, c.gear, "R", b.captions.gameplay.reverse, Place::Fill(), 64, pal::kRed)
            ->gameObject();
    c.gearReverse->SetActive(false);

    // Child 4: the camera views, top right beside the pause button.
    Button* cam = uibuild::MakeButton(s, c.panel, "CameraBtn", Place::At(kTopRight, {96, 96}, {-130, -18}),
                                      "btn_camera", pal::kPanelLight);
    uibuild::BindClick(cam, b.ui, &UIManager::CameraSetting);
    c.cameraButton = cam->gameObject();

    // Child 5: held, the free-look camera over the van shows and the finger turns it; above the brake.
    Image* look = uibuild::MakePanel(s, c.panel, "Look", Place::At(kBottomRight, {120, 90}, {-210, 240}),
                                     pal::kPanelLight, "btn_plain");
    uibuild::AddCaption(s, look->gameObject(), b.captions.gameplay.look, 26);
    c.look = look->gameObject();
    // The component is made before the trigger so that both of its handlers can be bound to it.
    // Press and release must be bound as a pair: with the release missing, the look camera would
    // stay on after the finger lifts.
    auto* lookButton = c.look->AddComponent<LookButton>();
    auto* lookTrigger = c.look->AddComponent<EventTrigger>();
    uibuild::BindEvent(lookTrigger, EventTriggerType::PointerDown, lookButton, &LookButton::Press);
    uibuild::BindEvent(lookTrigger, EventTriggerType::PointerUp, lookButton, &LookButton::Release);
    b.ui->CarControls = c.panel;
}

// The whole panel starts hidden because the level begins with the driving controls. It is kept in
// two places, for the UI manager and in the refs, and both point to the same object.
void CharacterControls(Build& b, GameObject* canvas) {
    Scene& s = b.scene;
    GameObject* panel = uibuild::MakeGroup(s, canvas, "CharacterControl", Place::Fill());
    Image* base = uibuild::MakePanel(s, panel, "Joystick", Place::At(kBottomLeft, {280, 280}, {40, 40}),
                                     Color::White(), "joystick_base");
    b.layout->AddFace(GameControl::Joystick, base->gameObject());
    auto* stick = base->gameObject()->AddComponent<TouchJoystick>();
    // How far the knob's centre may travel. The base has a radius of 140 and the knob one of 60,
    // so at full travel the knob's edge reaches 170 and sticks out 30 units past the base.
    stick->movementRange = 110;
    stick->handle =
        uibuild::MakeImage(s, base->gameObject(), "Knob", Place::Centre({120, 120}), "joystick_knob")
            ->gameObject();
    // Arrow buttons on the right, as a cross.
    struct Arrow {
        // Used both as the object's name and as the TouchButton's name. Code that reads the button
        // looks it up by this text, so renaming an arrow also changes the input it produces.
        const char* name;
        const char* sprite;
        Vec2 offset;
        std::optional<GameControl> face; // the steering buttons' keys press these too
    } arrows[] = {{"Forward", "btn_up", {-145, 250}, {}},
                  {"Back", "btn_down", {-145, 30}, {}},
                  {"Left", "btn_left", {-255, 140}, GameControl::Left},
                  {"Right", "btn_right", {-35, 140}, GameControl::Right}};
    // The offsets form a cross of 110-unit squares that touch at their corners. Measured from the
    // right edge, Right covers 35 to 145, Forward and Back 145 to 255 and Left 255 to 365, which
    // leaves an empty square in the middle. Forward and Back have no face, so the layout is not
    // told about them.
    for (const Arrow& a : arrows) {
        Image* img = uibuild::MakePanel(s, panel, a.name, Place::At(kBottomRight, {110, 110}, a.offset),
                                        Color::White(), a.sprite);
        img->gameObject()->AddComponent<TouchButton>()->buttonName = a.name;
        if (a.face) b.layout->AddFace(*a.face, img->gameObject());
    }
    panel->SetActive(false);
    b.ui->CharacterControl = panel;
    b.refs.characterControl = panel;
}

// Builds two sibling groups: FPControl for the first-person view and Shootingcontrol for the guns'
// hold buttons. Both start hidden and are shown independently of each other. Within FPControl the
// aiming surface is made first, so the stick, the fire button and the zoom button lie above it and
// get their own presses instead of starting a drag.
void ShootingControls(Build& b, GameObject* canvas) {
    Scene& s = b.scene;
    auto& sh = b.refs.shooting;
    // The first-person group first, so the fire button of the shooting controls lies above its drag surface.
    sh.fpControl = uibuild::MakeGroup(s, canvas, "FPControl", Place::Fill());
    // Drags on the open screen turn the aimed gun, as drags on the game manager's collider would.
    Image* surface = uibuild::MakePanel(s, sh.fpControl, "AimSurface", Place::Fill(), Color::Clear());
    b.layout->AddFace(GameControl::AimSurface, surface->gameObject());
    auto* drag = surface->gameObject()->AddComponent<EventTrigger>();
    // The lambda keeps a copy of the game pointer and not a reference to the Build, which is a
    // local of the scene builder and is gone by the time the player drags. The event data is
    // ignored because OnPointerDrag takes no arguments.
    drag->AddCallback(EventTriggerType::Drag, b.game, "aim",
                      [game = b.game](const PointerEventData&) { game->OnPointerDrag(); });
    uibuild::MakeImage(s, sh.fpControl, "Crosshair", Place::Centre({84, 84}), "crosshair");
    Image* look =
        uibuild::MakePanel(s, sh.fpControl, "joyStick", Place::At(kBottomLeft, {260, 260}, {40, 40}),
                           Color::White(), "joystick_base");
    auto* stick = look->gameObject()->AddComponent<TouchJoystick>();
    // This stick gets its own axis names because the walking joystick also exists in the scene.
    // That one keeps the component's default axes, so the two can be read separately.
    stick->horizontalAxis = "Joystick Look X";
    stick->verticalAxis = "Joystick Look Y";
    stick->handle =
        uibuild::MakeImage(s, look->gameObject(), "Knob", Place::Centre({110, 110}), "joystick_knob")
            ->gameObject();
    sh.joyStick = look->gameObject();
    // Hidden separately from its group: showing FPControl alone brings up the surface and the
    // crosshair, while this stick and the ShootControls group each have to be switched on as well.
    // BuildUi hands all three objects to the mission controller for that reason.
    sh.joyStick->SetActive(false);
    sh.shootControls = uibuild::MakeGroup(s, sh.fpControl, "ShootControls", Place::Fill());
    Image* fpFire =
        uibuild::MakePanel(s, sh.shootControls, "Fire", Place::At(kBottomRight, {130, 130}, {-60, 280}),
                           Color::White(), "btn_fire");
    fpFire->gameObject()->AddComponent<TouchButton>()->buttonName = "Fire";
    // The Fire control has two faces, this one and the hold button further down, and both are
    // registered under the same GameControl. The two do not overlap: the hold button ends 240
    // units above the bottom and this one starts at 280.
    b.layout->AddFace(GameControl::Fire, fpFire->gameObject());
    Image* zoom =
        uibuild::MakePanel(s, sh.shootControls, "Zoom", Place::At(kBottomRight, {130, 130}, {-210, 280}),
                           Color::White(), "btn_zoom");
    zoom->gameObject()->AddComponent<TouchButton>()->buttonName = "Zoom";
    sh.shootControls->SetActive(false);
    // A ring under the finger while aiming: MouseDrag keeps it (and its own point) at the pointer. It lets
    // presses through to the aiming surface.
    sh.pointerMarker = uibuild::MakeGroup(s, sh.fpControl, "PointerMarker", Place::At(kBottomLeft, {10, 10}));
    sh.pointerRing = uibuild::MakeImage(s, sh.fpControl, "PointerRing", Place::At(kBottomLeft, {90, 90}),
                                        "joystick_knob", Color{1, 1, 1, 0.45f})
                         ->gameObject();
    // The marker carries the script and the ring is only the picture it moves. Both are children
    // of the same full-screen group and anchored bottom left, so they share one coordinate origin.
    sh.pointerMarker->AddComponent<MouseDrag>()->img = sh.pointerRing;
    sh.fpControl->SetActive(false);

    sh.panel = uibuild::MakeGroup(s, canvas, "Shootingcontrol", Place::Fill());
    sh.fire = HoldControl(s, sh.panel, "Fire", Place::At(kBottomRight, {180, 180}, {-60, 60}), "btn_fire");
    b.layout->AddFace(GameControl::Fire, sh.fire);
    // The sidearm beside the gun, for the gunfight levels: weaker, at the gunfight's first gangster.
    Image* pistol = uibuild::MakePanel(s, sh.panel, "Pistol", Place::At(kBottomRight, {150, 100}, {-270, 70}),
                                       pal::kPanelLight, "btn_plain");
    uibuild::AddCaption(s, pistol->gameObject(), b.captions.gameplay.pistol, 28);
    pistol->gameObject()->AddComponent<EventTrigger>();
    sh.pistol = pistol->gameObject();
    sh.pistol->SetActive(false);
    // The gunfight's gangsters with their health, under the minimap.
    for (int i = 0; i < 2; ++i) {
        Image* row = uibuild::MakePanel(s, sh.panel, "GangHealth" + std::to_string(i + 1),
                                        Place::At(kTopLeft, {260, 46}, {20, -382.0f - 54.0f * float(i)}),
                                        pal::kPanel, "panel_round");
        // The name is child 0 and the health number child 1. In the 260-wide row the name covers
        // 16 to 180 and the number 180 to 246, so the two texts meet without overlapping.
        uibuild::MakeLabel(s, row->gameObject(), "Name",
                           b.captions.gameplay.gangster + " " + std::to_string(i + 1),
                           Place::Fill({16, 0}, {80, 0}), 26, pal::kText, TextAnchor::MiddleLeft);
        uibuild::MakeLabel(s, row->gameObject(), "Health", "", Place::Fill({180, 0}, {14, 0}), 28, pal::kRed,
                           TextAnchor::MiddleRight);
        row->gameObject()->SetActive(false);
        sh.gangHealthRows.push_back(row->gameObject());
    }
    sh.panel->SetActive(false);
    b.ui->Shootingcontrol = sh.panel;
}

void TopButtons(Build& b, GameObject* canvas) {
    Scene& s = b.scene;
    Button* pause = uibuild::MakeButton(s, canvas, "PauseBtn", Place::At(kTopRight, {96, 96}, {-20, -18}),
                                        "btn_pause", pal::kPanelLight);
    uibuild::BindClick(pause, b.ui, &UIManager::PauseBtn);
    b.layout->AddFace(GameControl::Pause, pause->gameObject());
    // Placed under the pause button, which ends 18 + 96 = 114 units down, while this one starts at
    // 130. It is hidden at first, and since it hangs on the canvas itself, hiding the driving or
    // walking controls does not affect it.
    Button* shift = uibuild::MakeButton(s, canvas, "S_Control", Place::At(kTopRight, {110, 110}, {-20, -130}),
                                        "btn_shift", pal::kGold);
    uibuild::BindClick(shift, b.ui, &UIManager::ControlShiftiing);
    shift->gameObject()->SetActive(false);
    b.ui->S_Control = shift->gameObject();
    b.refs.shooting.controlShift = shift->gameObject();
    b.layout->AddFace(GameControl::ControlShift, shift->gameObject());
}

// Each block makes one screen, fills its window, binds its buttons and hands the parts that change
// to the UI manager. The order of the blocks must match GameScreen, because BuildUi registers the
// screens by child index. A screen inserted in the middle without the same change to the enum
// would put every later screen under the wrong name.
void Screens(Build& b, GameObject* canvas) {
    Scene& s = b.scene;
    UIManager* ui = b.ui;
    const auto& cap = b.captions.gameplay;
    const auto& opts = b.captions.settings;
    GameObject* screens = uibuild::MakeGroup(s, canvas, "Screens", Place::Fill());
    ui->Screens = screens;
    b.refs.screens = screens;
    // Shared by the screens with three buttons. Each button is 220 wide and the centres are 250
    // apart, which leaves gaps of 30. Screens with two buttons use a width of 240 at -140 and 140
    // instead, for a gap of 40.
    const Place left = Place::At(kBottom, {220, 100}, {-250, 40});
    const Place middle = Place::At(kBottom, {220, 100}, {0, 40});
    const Place right = Place::At(kBottom, {220, 100}, {250, 40});
    GameObject* screen = nullptr;
    // Built from the same constant the UI manager exposes as its award, so the amount shown on
    // both completion screens follows it when it changes.
    const std::string reward = "+" + std::to_string(UIManager::kCashAward);

    // 0: the objective dialog.
    GameObject* w = MakeScreen(s, screens, "Objective", {860, 440}, cap.mission, pal::kGold, &screen);
    ui->Obj_text = uibuild::MakeLabel(s, w, "Obj_text", "", Place::Fill({50, 60}, {50, 110}), 34, pal::kText);
    Button* close = uibuild::MakeButton(s, w, "Close", Place::At(kTopRight, {100, 100}, {-12, -12}),
                                        "btn_close", pal::kRed);
    close->gameObject()->AddComponent<BackButton>();
    // The handler gets the dimmed screen object and not the window, so that closing it takes the
    // dimming away too. SetAnswer then names this button as the one that answers the dialog.
    uibuild::BindClick(close, ui, &UIManager::CrossBtn, Value(screen));
    b.layout->SetAnswer(GameScreen::Objective, close->gameObject());

    // 1: pause, with the volume sliders and the steering options.
    w = MakeScreen(s, screens, "Pause", {900, 600}, cap.paused, pal::kText, &screen);
    uibuild::MakeLabel(s, w, "MusicLabel", opts.music, Place::At(kTop, {220, 90}, {-260, -120}), 32,
                       pal::kText, TextAnchor::MiddleLeft);
    Slider* music = uibuild::MakeSlider(s, w, "MusicSlider", Place::At(kTop, {440, 90}, {90, -120}), 1);
    uibuild::MakeLabel(s, w, "SoundLabel", opts.sound, Place::At(kTop, {220, 90}, {-260, -215}), 32,
                       pal::kText, TextAnchor::MiddleLeft);
    Slider* sound = uibuild::MakeSlider(s, w, "SoundSlider", Place::At(kTop, {440, 90}, {90, -215}), 1);
    uibuild::MakeLabel(s, w, "SteerLabel", opts.steering, Place::At(kTop, {220, 90}, {-260, -320}), 32,
                       pal::kText, TextAnchor::MiddleLeft);
    GameObject* steer = uibuild::MakeGroup(s, w, "SteerBtn", Place::At(kTop, {460, 90}, {90, -320}));
    // The same names and pictures as the menu's settings screen.
    const std::string* options[] = {&opts.wheel, &opts.buttons, &opts.tilt};
    const char* names[] = {"Wheel", "Buttons", "Tilt"};
    const char* icons[] = {"steer_wheel", "steer_buttons", "steer_tilt"};
    // The three arrays run in parallel, and the index is also the value passed to SteeringOptions
    // and the position in SteeringBtns. Reordering one array alone would show one option and
    // select another. The buttons are 145 wide at steps of 157.5, so the third ends at 315 + 145 =
    // 460, exactly the width of the group.
    for (int i = 0; i < 3; ++i) {
        Button* opt = uibuild::MakeButton(
            s, steer, names[i], Place::At({0, 0.5f}, {145, 90}, {i * 157.5f, 0}), icons[i], pal::kPanelLight);
        // Child 0 is the "selected" mark.
        uibuild::MakeImage(s, opt->gameObject(), "Selected", Place::Fill({-6, -6}, {-6, -6}),
                           "selected_frame", pal::kGold);
        uibuild::AddCaption(s, opt->gameObject(), *options[i], 24);
        uibuild::BindClick(opt, ui, &UIManager::SteeringOptions, Value(i));
        ui->SteeringBtns.push_back(opt->gameObject());
    }
    ui->SteerBtn = steer;
    ui->MusicSlider = music;
    ui->SoundSlider = sound;
    // Each slider is connected both ways: moving it calls Sounds through the binding, and Sounds
    // also holds the slider itself. The value of 1 given when it was made is only a starting
    // position.
    uibuild::BindValueChanged(music, b.sounds, &Sounds::SetMusic);
    uibuild::BindValueChanged(sound, b.sounds, &Sounds::SetSound);
    b.sounds->MusicSlider = music;
    b.sounds->SoundSlider = sound;
    uibuild::BindClick(LabelledButton(s, w, "Home", left, "btn_home", pal::kBlue, cap.home), ui,
                       &UIManager::Home);
    uibuild::BindClick(LabelledButton(s, w, "Retry", middle, "btn_retry", pal::kBlue, cap.retry), ui,
                       &UIManager::Retry, Value(screen));
    Button* resume = LabelledButton(s, w, "Resume", right, "btn_play", pal::kGreen, cap.resume);
    resume->gameObject()->AddComponent<BackButton>();
    uibuild::BindClick(resume, ui, &UIManager::Resume, Value(screen));
    b.layout->SetAnswer(GameScreen::Pause, resume->gameObject());

    // 2: level failed, with the time's-up continue offer; an interstitial when it opens.
    w = MakeScreen(s, screens, "LevelFailed", {820, 520}, cap.levelFailed, pal::kRed, &screen);
    screen->AddComponent<ShowAds>();
    AudioSource* failedMusic = uibuild::MakeAudio(s, screen, "Music", "music_level_failed", false, true);
    uibuild::BindClick(LabelledButton(s, w, "Home", Place::At(kBottom, {240, 100}, {-140, 40}), "btn_home",
                                      pal::kBlue, cap.home),
                       ui, &UIManager::Home);
    uibuild::BindClick(LabelledButton(s, w, "Retry", Place::At(kBottom, {240, 100}, {140, 40}), "btn_retry",
                                      pal::kBlue, cap.retry),
                       ui, &UIManager::Retry, Value(screen));
    Button* offer = LabelledButton(s, w, "TimesUpOffer", Place::Centre({520, 130}, {0, 30}), "btn_video",
                                   pal::kOfferTint, cap.timesUpOffer, 30);
    uibuild::BindClick(offer, b.timesUp, &TimesUpVideo::Watch);
    // The UI manager keeps the offer button separately from its screen because the offer does not
    // belong to every failure. Home and Retry stay usable whether or not it is shown.
    ui->TimesUpOffer = offer->gameObject();

    // 3: level complete, with the top banner while it shows and a video to support the game.
    w = MakeScreen(s, screens, "LevelComplete", {860, 540}, cap.levelComplete, pal::kGreen, &screen);
    screen->AddComponent<Banner>()->isBanner = true;
    AudioSource* completeMusic = uibuild::MakeAudio(s, screen, "Music", "music_level_complete", false, true);
    uibuild::MakeLabel(s, w, "Reward", reward, Place::Centre({500, 80}, {0, 100}), 56, pal::kGold);
    uibuild::MakeLabel(s, w, "TimeLabel", cap.time, Place::Centre({200, 70}, {-120, 20}), 34, pal::kText,
                       TextAnchor::MiddleRight);
    ui->Time_text = uibuild::MakeLabel(s, w, "Time_text", "00:00", Place::Centre({220, 70}, {100, 20}), 44,
                                       pal::kText, TextAnchor::MiddleLeft);
    uibuild::BindClick(LabelledButton(s, w, "Home", left, "btn_home", pal::kBlue, cap.home), ui,
                       &UIManager::Home);
    uibuild::BindClick(LabelledButton(s, w, "Retry", middle, "btn_retry", pal::kBlue, cap.retry), ui,
                       &UIManager::Retry, Value(screen));
    uibuild::BindClick(LabelledButton(s, w, "Next", right, "btn_next", pal::kGreen, cap.next), ui,
                       &UIManager::Next);
    Button* support = LabelledButton(s, w, "SupportVideo", Place::Centre({460, 90}, {0, -82}), "btn_video",
                                     pal::kOfferTint, cap.support, 28);
    // The video component lives on the button it serves and is created in the same call that binds
    // it, so it goes away with the button and nothing else has to hold a pointer to it.
    uibuild::BindClick(support, support->gameObject()->AddComponent<RewardedVideo>(),
                       &RewardedVideo::showRewardedVideo);

    // 4: all levels complete; half a second after it opens, the top banner and an interstitial.
    w = MakeScreen(s, screens, "AllLevelsComplete", {860, 520}, cap.allComplete, pal::kGold, &screen);
    auto* endAds = screen->AddComponent<AdShower>();
    endAds->ShowBanner = true;
    endAds->ShowIntestitial = true;
    AudioSource* allMusic = uibuild::MakeAudio(s, screen, "Music", "music_all_complete", false, true);
    uibuild::MakeLabel(s, w, "Reward", reward, Place::Centre({500, 80}, {0, 60}), 56, pal::kGold);
    uibuild::MakeLabel(s, w, "Thanks", cap.thanks, Place::Centre({760, 70}, {0, -20}), 30, pal::kText);
    uibuild::BindClick(LabelledButton(s, w, "Home", Place::At(kBottom, {240, 100}, {-140, 40}), "btn_home",
                                      pal::kBlue, cap.home),
                       ui, &UIManager::Home);
    uibuild::BindClick(LabelledButton(s, w, "Retry", Place::At(kBottom, {240, 100}, {140, 40}), "btn_retry",
                                      pal::kBlue, cap.retry),
                       ui, &UIManager::Retry, Value(screen));

    // 5: rate us, over a result screen.
    w = MakeScreen(s, screens, "RateUs", {640, 400}, cap.rateUsTitle, pal::kGold, &screen);
    uibuild::MakeLabel(s, w, "Ask", cap.rateUsAsk, Place::Centre({560, 80}, {0, 20}), 30, pal::kText);
    uibuild::BindClick(LabelledButton(s, w, "RateUs", Place::At(kBottom, {260, 100}, {-140, 40}), "btn_star",
                                      pal::kGold, cap.rateUs),
                       ui, &UIManager::RateUsBtn2);
    // Declining only closes the panel: the result screen beneath stays paused.
    Button* later = LabelledButton(s, w, "Later", Place::At(kBottom, {220, 100}, {150, 40}), "",
                                   pal::kPanelLight, cap.later);
    later->gameObject()->AddComponent<BackButton>();
    // The capture copies the pointer under a new name. The local variable is reused for the gang
    // warning just below and ends with this function, so capturing it by reference would leave the
    // handler with a dead reference.
    later->AddClickListener([rate = screen] { rate->SetActive(false); });

    // 6: the gang warning.
    w = MakeScreen(s, screens, "GangWarning", {860, 440}, cap.warning, pal::kRed, &screen);
    // The bottom inset of 150 keeps the text above the ready button, which starts at 40 and is 100
    // tall, so it ends at 140. The objective dialog has its button at the top and needs only 60.
    ui->Obj_text2 =
        uibuild::MakeLabel(s, w, "Obj_text2", "", Place::Fill({50, 150}, {50, 110}), 34, pal::kText);
    Button* ready = LabelledButton(s, w, "Ok2", Place::At(kBottom, {260, 100}, {0, 40}), "btn_ok",
                                   pal::kGreen, cap.ready);
    uibuild::BindClick(ready, ui, &UIManager::Ok2, Value(screen));
    b.layout->SetAnswer(GameScreen::Gang, ready->gameObject());

    // Hiding is done once, after everything is built, so a screen added above is covered without a
    // line of its own. The parent group stays active; a screen appears when its own object is
    // switched on.
    for (int i = 0; i < screens->ChildCount(); ++i)
        screens->Child(i)->SetActive(false);

    b.sounds->LevelFailedMusic = failedMusic;
    b.sounds->LevelCompleteMusic = completeMusic;
    b.sounds->AllLevelCompleteMusic = allMusic;
}

} // namespace

// Needs the layout and the game manager's components to exist already, and must run before the
// goal arrow and the parking triggers, which use panels made here. The calls go from bottom to
// top: siblings made later are drawn over earlier ones and take presses first, so Screens has to
// stay last or the controls would show through an open dialog.
void BuildUi(Build& b) {
    GameObject* canvas = uibuild::MakeCanvas(b.scene, "GameplayCanvas");
    b.refs.canvas = canvas;
    Hud(b, canvas);
    CarControls(b, canvas);
    const GameplayCarControlRefs& car = b.refs.car;
    // Runs after CarControls because it copies the pointers that function stored. Only the first
    // entry spells out std::pair: it fixes the element type of the list, and the remaining braces
    // are converted to it.
    for (auto [control, go] : {std::pair{GameControl::Gas, car.gas},
                               {GameControl::Brake, car.brake},
                               {GameControl::SteeringWheel, car.steeringWheel},
                               {GameControl::Left, car.left},
                               {GameControl::Right, car.right},
                               {GameControl::Lock, car.handBrakeLock},
                               {GameControl::Release, car.handBrakeRelease},
                               {GameControl::Gear, car.gear},
                               {GameControl::Camera, car.cameraButton}})
        b.layout->AddFace(control, go);
    b.layout->SetGearForward(car.gearForward);
    CharacterControls(b, canvas);
    ShootingControls(b, canvas);
    TopButtons(b, canvas);
    Screens(b, canvas);
    // Screens' children are in the order of GameScreen.
    for (std::size_t i = 0; i < kGameScreenCount; ++i)
        b.layout->SetScreen(GameScreen(i), b.refs.screens->Child(int(i)));

    UIManager* ui = b.ui;
    ui->HealthBar = b.refs.healthBar;
    // Despite its name, this field receives the game manager object. The link in the other
    // direction, from the mission controller to the UI manager object, is set when the two objects
    // are created.
    ui->ui_manager = b.refs.gameManager;
    ui->Objectivetext = b.world.ObjectiveTexts();
    ui->InstructionText = b.world.instructions;
    b.game->FPControl = b.refs.shooting.fpControl;
    b.game->ShootControls = b.refs.shooting.shootControls;
    b.game->joyStick = b.refs.shooting.joyStick;
    b.game->Minimap = b.refs.minimap;
}

} // namespace cv::gameplay
