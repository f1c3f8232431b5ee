#include "app/window/ControlDriver.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/input/InputModel.h"
#include "engine/input/Screen.h"
#include "engine/ui/BackButton.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/FocusNavigator.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TouchJoystick.h"
#include "game/mission/GameplayLayout.h"
#include "kits/steeringwheel/SteeringWheel.h"

namespace cv::window {
namespace {

constexpr float kSteerRate = 2.6f; // wheel travel per second while a steer key is held
constexpr float kTiltRate = 2.5f;  // tilt per second toward the held side
constexpr float kMaxTilt = 0.8f;   // a phone tilted about 50 degrees
constexpr float kAimAxis = 0.6f;   // "Mouse X"/"Mouse Y" while an aim key is held
constexpr float kStickDead = 0.22f;
constexpr int kTapIdBase = 120;

bool IsControl(const GameObject& go) {
    for (const auto& c : go.Components())
        if (dynamic_cast<const PointerHandler*>(c.get()) && c->IsActiveAndEnabled()) return true;
    return false;
}

constexpr float kStickNav = 0.5f;       // stick deflection that moves the focus
constexpr float kNavRepeatFirst = 0.4f; // a held stick moves it again after this long...
constexpr float kNavRepeat = 0.15f;     // ...and then this often

} // namespace

bool ControlDriver::Key(SDL_Keycode key, bool down, bool repeat) {
    switch (key) {
    case SDLK_UP:
    case SDLK_w:
        if (down) edges_.push_back(Edge::FocusUp);
        break;
    case SDLK_DOWN:
    case SDLK_s:
        if (down) edges_.push_back(Edge::FocusDown);
        break;
    case SDLK_LEFT:
    case SDLK_a:
        if (down) edges_.push_back(Edge::FocusLeft);
        break;
    case SDLK_RIGHT:
    case SDLK_d:
        if (down) edges_.push_back(Edge::FocusRight);
        break;
    case SDLK_f:
        break;
    case SDLK_SPACE:
        if (!repeat) edges_.push_back(down ? Edge::HandBrakeOn : Edge::HandBrakeOff);
        break;
    case SDLK_r:
        if (down && !repeat) edges_.push_back(Edge::Gear);
        break;
    case SDLK_c:
        if (down && !repeat) edges_.push_back(Edge::Camera);
        break;
    case SDLK_e:
        if (down && !repeat) edges_.push_back(Edge::Mode);
        break;
    case SDLK_ESCAPE:
    case SDLK_AC_BACK:
        if (down && !repeat) edges_.push_back(Edge::Back);
        break;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        if (down && !repeat) edges_.push_back(Edge::Confirm);
        break;
    default:
        return false;
    }
    if (down) keyPressed_ = true;
    if (down)
        held_.insert(key);
    else
        held_.erase(key);
    return true;
}

bool ControlDriver::KeyHeld(std::initializer_list<SDL_Keycode> keys) const {
    for (SDL_Keycode k : keys)
        if (held_.count(k)) return true;
    return false;
}

float ControlDriver::PadAxis(SDL_GameControllerAxis a) const {
    if (!pad_) return 0;
    float v = float(SDL_GameControllerGetAxis(pad_, a)) / 32767.0f;
    return std::fabs(v) < kStickDead ? 0.0f : Clamp(v, -1.0f, 1.0f);
}

bool ControlDriver::PadButton(SDL_GameControllerButton b) const {
    return pad_ && SDL_GameControllerGetButton(pad_, b) != 0;
}

void ControlDriver::Index() {
    controls_.clear();
    Engine* engine = Engine::Current();
    layout_ = engine ? GameplayLayout::Find(*engine) : nullptr;
    buttons_.clear();
    blockers_.clear();
    lastModal_ = 0;
    size_t order = 0;
    Vec2 canvas = Screen::CanvasSize();
    std::function<void(GameObject*)> walk = [&](GameObject* go) {
        if (!go->ActiveInHierarchy()) return;
        ++order;
        if (auto* img = go->GetComponent<Image>(); img && img->IsActiveAndEnabled() && img->raycastTarget) {
            blockers_.push_back({go, order});
            auto c = UiScreenCorners(*go);
            Vec2 size = c[2] - c[0];
            if (size.x >= canvas.x * 0.95f && size.y >= canvas.y * 0.95f) lastModal_ = order;
        }
        if (IsControl(*go)) controls_.push_back(go);
        if (auto* b = go->GetComponent<Button>(); b && b->IsInteractable()) buttons_.push_back({go, order});
        for (int i = 0; i < go->ChildCount(); ++i)
            walk(go->Child(i));
    };
    for (Canvas* c : Canvas::Roots())
        if (c->gameObject()) walk(c->gameObject());
}

GameObject* ControlDriver::Active(GameControl c) const {
    if (!layout_) return nullptr;
    for (auto it = controls_.rbegin(); it != controls_.rend(); ++it)
        if (layout_->IsFace(c, *it)) return *it;
    return nullptr;
}

bool ControlDriver::Covered(const Drawn& b) const {
    // Something drawn later that takes presses lies over the button's centre (a lock cover, another dialog).
    Vec2 c = UiScreenCentre(*b.go);
    for (const Drawn& g : blockers_)
        if (g.order > b.order && !g.go->transform().IsChildOf(&b.go->transform()) && UiContains(*g.go, c))
            return true;
    return false;
}

// Back presses only what the builders marked as closing or going back, never a button that answers a
// question or leaves a result behind (the consent dialog's answers, a result screen's Home).
GameObject* ControlDriver::PickBackButton() const {
    for (auto it = buttons_.rbegin(); it != buttons_.rend(); ++it)
        if (it->go->GetComponent<BackButton>() && it->order > lastModal_ && !Covered(*it)) return it->go;
    return nullptr;
}

void ControlDriver::Hold(Finger& f, GameObject* target) {
    Hold(f, target, target ? UiScreenCentre(*target) : Vec2{});
}

void ControlDriver::Hold(Finger& f, GameObject* target, Vec2 at) {
    if (f.down && f.target == target) return;
    Lift(f);
    if (!target) return;
    f.down = true;
    f.target = target;
    f.at = at;
    int id = f.id;
    input_.Push([id, at](InputModel& m) { m.PointerDown(id, at.x, at.y); });
}

void ControlDriver::MoveTo(Finger& f, Vec2 at) {
    if (!f.down) return;
    f.at = at;
    int id = f.id;
    input_.Push([id, at](InputModel& m) { m.PointerMove(id, at.x, at.y); });
}

void ControlDriver::Lift(Finger& f) {
    if (!f.down) return;
    f.down = false;
    f.target = nullptr;
    int id = f.id;
    input_.Push([id](InputModel& m) { m.PointerUp(id); });
}

void ControlDriver::Tap(GameObject* target) {
    if (!target) return;
    Vec2 at = UiScreenCentre(*target);
    int id = kTapIdBase + (nextTap_++ % 8);
    // Down now, up a frame later: a press and release the control sees as a click.
    input_.Push([id, at](InputModel& m) {
        m.PointerDown(id, at.x, at.y);
        m.QueuePointer({PointerEvent::Kind::Up, id, at}, 1);
    });
}

void ControlDriver::RunEdge(Edge e) {
    FocusNavigator& focus = FocusNavigator::Current();
    switch (e) {
    case Edge::Gear:
        return Tap(Active(GameControl::Gear));
    case Edge::Camera:
        return Tap(Active(GameControl::Camera));
    case Edge::Mode:
        return Tap(Active(GameControl::ControlShift));
    case Edge::HandBrakeOn:
        return Tap(Active(GameControl::Lock));
    case Edge::HandBrakeOff:
        return Tap(Active(GameControl::Release));
    case Edge::FocusUp:
    case Edge::FocusDown:
    case Edge::FocusLeft:
    case Edge::FocusRight:
    case Edge::Confirm:
        // On a screen of buttons only; the first key after the mouse shows where the focus is, nothing more.
        if (!navigating_ || !focusWasShown_) return;
        if (e == Edge::Confirm) {
            focus.Press();
            return;
        }
        focus.Move(e == Edge::FocusUp     ? FocusNavigator::Direction::Up
                   : e == Edge::FocusDown ? FocusNavigator::Direction::Down
                   : e == Edge::FocusLeft ? FocusNavigator::Direction::Left
                                          : FocusNavigator::Direction::Right);
        return;
    case Edge::Back: {
        GameObject* b = PickBackButton();
        if (!b && !navigating_) b = Active(GameControl::Pause);
        return Tap(b);
    }
    }
}

bool ControlDriver::Reachable(GameObject* control) const {
    return control && EventSystem::RaycastLaidOut(UiScreenCentre(*control)).control == control;
}

bool ControlDriver::ShootingMode() const {
    return Active(GameControl::Fire) != nullptr && !Active(GameControl::Gas);
}

void ControlDriver::Steer(float target, float dt, GameObject* wheel, GameObject* left, GameObject* right) {
    if (wheel) {
        Lift(left_), Lift(right_);
        auto* w = wheel->GetComponent<SteeringWheel>();
        if (!w || target == 0) {
            Lift(wheel_);
            return;
        }
        Vec2 centre = UiScreenCentre(*wheel);
        float radius = std::max(20.0f, UiSize(*wheel).y * 0.38f);
        if (!wheel_.down) {
            steerFrom_ = w->GetClampedValue();
            steer_ = steerFrom_;
            Hold(wheel_, wheel, centre + Vec2{0, radius});
        }
        // The finger runs round the rim: clockwise for a right turn, as far as the wheel turns.
        float step = kSteerRate * dt;
        steer_ = std::fabs(target - steer_) <= step ? target : steer_ + (target > steer_ ? step : -step);
        float deg = 90.0f - (steer_ - steerFrom_) * w->maximumSteeringAngle;
        MoveTo(wheel_, centre + Vec2{std::cos(deg * kDeg2Rad), std::sin(deg * kDeg2Rad)} * radius);
        return;
    }
    Lift(wheel_);
    if (left || right) {
        Hold(left_, target < -0.3f ? left : nullptr);
        Hold(right_, target > 0.3f ? right : nullptr);
        return;
    }
    Lift(left_), Lift(right_);
    // Neither shown: the player steers by tilting; the keys tilt the phone.
    float step = kTiltRate * dt;
    float want = target * kMaxTilt;
    tilt_ = std::fabs(want - tilt_) <= step ? want : tilt_ + (want > tilt_ ? step : -step);
    if (tilt_ != 0 || tilting_) {
        float x = tilt_;
        input_.Push([x](InputModel& m) { m.SetTilt(x, 0, -std::sqrt(std::max(0.0f, 1 - x * x))); });
        tilting_ = tilt_ != 0;
    }
}

void ControlDriver::Update(float dt) {
    Canvas::LayoutAll();
    Index();
    GameObject* gas = Active(GameControl::Gas);
    GameObject* joystick = Active(GameControl::Joystick);
    GameObject* fire = Active(GameControl::Fire);
    // A screen where none of the game's own controls can be pressed (a dialog over the level, a menu) is
    // played by moving the focus between its buttons.
    navigating_ = !Reachable(gas) && !Reachable(joystick) && !Reachable(fire);
    FocusNavigator& focus = FocusNavigator::Current();
    // Keys in use before this frame's presses: the focus was on show, so a press acts on what was seen.
    focusWasShown_ = keysInUse_;
    bool padUsed = false;
    for (int b = 0; pad_ && b < SDL_CONTROLLER_BUTTON_MAX; ++b)
        padUsed |= PadButton(SDL_GameControllerButton(b));
    if (keyPressed_ || padUsed) keysInUse_ = true;
    keyPressed_ = false;

    for (Edge e : edges_)
        RunEdge(e);
    edges_.clear();

    // Pad buttons that tap once per press.
    auto edge = [&](SDL_GameControllerButton b, Edge e) {
        bool now = PadButton(b);
        if (now && !padWas_[size_t(b)]) RunEdge(e);
        padWas_[size_t(b)] = now;
    };
    if (pad_) {
        edge(SDL_CONTROLLER_BUTTON_DPAD_UP, Edge::FocusUp);
        edge(SDL_CONTROLLER_BUTTON_DPAD_DOWN, Edge::FocusDown);
        edge(SDL_CONTROLLER_BUTTON_DPAD_LEFT, Edge::FocusLeft);
        edge(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, Edge::FocusRight);
        edge(SDL_CONTROLLER_BUTTON_A, Edge::Confirm);
        edge(SDL_CONTROLLER_BUTTON_B, Edge::Back);
        edge(SDL_CONTROLLER_BUTTON_START, Edge::Back);
        edge(SDL_CONTROLLER_BUTTON_Y, Edge::Camera);
        edge(SDL_CONTROLLER_BUTTON_LEFTSHOULDER, Edge::Gear);
        edge(SDL_CONTROLLER_BUTTON_BACK, Edge::Mode);
        bool hb = PadButton(SDL_CONTROLLER_BUTTON_X);
        if (hb != padHandBrake_) RunEdge(hb ? Edge::HandBrakeOn : Edge::HandBrakeOff);
        padHandBrake_ = hb;
        StickFocus(dt);
    }
    focus.SetShown(navigating_ && keysInUse_);
    if (navigating_) focus.Focused(); // settles on the screen's first control when its own went away

    float x = 0, y = 0;
    if (KeyHeld({SDLK_LEFT, SDLK_a}) || PadButton(SDL_CONTROLLER_BUTTON_DPAD_LEFT)) x -= 1;
    if (KeyHeld({SDLK_RIGHT, SDLK_d}) || PadButton(SDL_CONTROLLER_BUTTON_DPAD_RIGHT)) x += 1;
    if (KeyHeld({SDLK_UP, SDLK_w}) || PadButton(SDL_CONTROLLER_BUTTON_DPAD_UP)) y += 1;
    if (KeyHeld({SDLK_DOWN, SDLK_s}) || PadButton(SDL_CONTROLLER_BUTTON_DPAD_DOWN)) y -= 1;
    float stickX = PadAxis(SDL_CONTROLLER_AXIS_LEFTX), stickY = -PadAxis(SDL_CONTROLLER_AXIS_LEFTY);
    bool throttle = y > 0 || PadAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT) > 0.3f;
    bool braking = y < 0 || PadAxis(SDL_CONTROLLER_AXIS_TRIGGERLEFT) > 0.3f;

    // Driving.
    Hold(gas_, gas && throttle ? gas : nullptr);
    Hold(brake_, gas && braking ? Active(GameControl::Brake) : nullptr);
    if (gas) {
        float steer = x != 0 ? x : stickX;
        GameObject* wheel = Active(GameControl::SteeringWheel);
        Steer(steer, dt, wheel, Active(GameControl::Left), Active(GameControl::Right));
    } else {
        Lift(wheel_), Lift(left_), Lift(right_);
        if (tilting_ || tilt_ != 0) Steer(0, 1e3f, nullptr, nullptr, nullptr);
    }

    // On foot: one finger on the joystick, pushed the way the keys or the stick point.
    Vec2 walk{x != 0 ? x : stickX, y != 0 ? y : stickY};
    if (!gas && joystick && walk.Length() > 0.1f) {
        if (walk.Length() > 1) walk = walk / walk.Length();
        auto* j = joystick->GetComponent<TouchJoystick>();
        Vec2 centre = UiScreenCentre(*joystick);
        Hold(walk_, joystick, centre);
        MoveTo(walk_, centre + walk * (j->movementRange * 0.95f));
    } else {
        Lift(walk_);
    }

    // Shooting: hold fire; aim with the axes and a finger dragging the aim surface.
    bool shooting = fire && !gas;
    bool wantFire = KeyHeld({SDLK_f}) || PadButton(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER) || mouseFire_;
    Hold(fire_, shooting && wantFire ? fire : nullptr);
    Vec2 aim{x != 0 ? x : PadAxis(SDL_CONTROLLER_AXIS_RIGHTX),
             y != 0 ? y : -PadAxis(SDL_CONTROLLER_AXIS_RIGHTY)};
    bool aimNow = shooting && !joystick && aim.Length() > 0.1f;
    if (aimNow || aiming_) {
        // The aim follows a drag the way a finger pulls the scene (GamePlay turns the gun by minus the
        // drag), so a key sends the drag that turns the aim the way the key points.
        Vec2 a = aimNow ? aim * -kAimAxis : Vec2{};
        input_.Push([a](InputModel& m) {
            m.SetAxis("Mouse X", a.x);
            m.SetAxis("Mouse Y", a.y);
        });
        aiming_ = aimNow;
    }
    GameObject* surface = Active(GameControl::AimSurface);
    if (aimNow && surface) {
        Vec2 c = UiScreenCentre(*surface) + Vec2{0, -60};
        Hold(aim_, surface, c);
        aimWiggle_ = !aimWiggle_;
        MoveTo(aim_, c + Vec2{aimWiggle_ ? 1.0f : -1.0f, 0});
    } else {
        Lift(aim_);
    }
}

void ControlDriver::StickFocus(float dt) {
    float x = PadAxis(SDL_CONTROLLER_AXIS_LEFTX), y = -PadAxis(SDL_CONTROLLER_AXIS_LEFTY);
    std::optional<Edge> dir;
    if (std::fabs(x) >= kStickNav && std::fabs(x) >= std::fabs(y))
        dir = x > 0 ? Edge::FocusRight : Edge::FocusLeft;
    else if (std::fabs(y) >= kStickNav)
        dir = y > 0 ? Edge::FocusUp : Edge::FocusDown;
    if (dir && stickDir_ == dir) {
        stickWait_ -= dt;
        if (stickWait_ > 0) return;
        stickWait_ = kNavRepeat;
    } else {
        stickWait_ = kNavRepeatFirst;
    }
    stickDir_ = dir;
    if (!dir) return;
    keysInUse_ = true;
    RunEdge(*dir);
}

void ControlDriver::Idle() {
    for (size_t b = 0; b < padWas_.size(); ++b)
        padWas_[b] = PadButton(SDL_GameControllerButton(b));
    padHandBrake_ = PadButton(SDL_CONTROLLER_BUTTON_X);
}

void ControlDriver::ReleaseAll() {
    held_.clear();
    edges_.clear();
    mouseFire_ = false;
    for (Finger* f : {&gas_, &brake_, &wheel_, &left_, &right_, &walk_, &fire_, &aim_})
        Lift(*f);
    if (aiming_) {
        input_.Push([](InputModel& m) {
            m.SetAxis("Mouse X", 0);
            m.SetAxis("Mouse Y", 0);
        });
        aiming_ = false;
    }
}

} // namespace cv::window
