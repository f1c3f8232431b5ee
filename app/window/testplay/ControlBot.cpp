#include "app/window/testplay/ControlBot.h"

#include <algorithm>
#include <cmath>

#include "engine/camera/Camera.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/nav/NavSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TouchJoystick.h"
#include "game/driving/NavMeshManager.h"
#include "game/mission/GamePlay.h"
#include "game/mission/GameplayLayout.h"
#include "game/mission/UIManager.h"
#include "kits/character/CharacterWalker.h"
#include "kits/steeringwheel/SteeringWheel.h"
#include "kits/vehicle/VehicleController.h"
#include "render/AdOverlay.h"

namespace cv::window {

using namespace cv::render;
namespace {

Vec2 Centre(const GameObject& go) {
    auto c = UiScreenCorners(go);
    return (c[0] + c[1] + c[2] + c[3]) * 0.25f;
}

GameObject* IfShown(GameObject* go) {
    return go && go->ActiveInHierarchy() ? go : nullptr;
}

// Sends a duty cycle as on/off frames: `level` of the frames are on.
bool Duty(float level, float& phase) {
    if (level >= 0.95f) return true;
    if (level <= 0.02f) return false;
    phase += level;
    if (phase >= 1) {
        phase -= 1;
        return true;
    }
    return false;
}

constexpr float kAstrayMetres = 12;       // this far from the planned way, plan again
constexpr float kProgressMetres = 5;      // ... or when not this much nearer the goal
constexpr double kNoProgressSeconds = 25; // ... in this long

// Distance from a point to a path of corners, on the ground.
float DistanceToPath(const std::vector<Vec3>& path, Vec3 p) {
    float best = 1e30f;
    Vec3 q{p.x, 0, p.z};
    for (size_t i = 0; i + 1 < path.size(); ++i) {
        Vec3 a{path[i].x, 0, path[i].z}, b{path[i + 1].x, 0, path[i + 1].z};
        Vec3 ab = b - a;
        float len2 = Dot(ab, ab);
        float u = len2 > 1e-6f ? Clamp(Dot(q - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
        best = std::min(best, Distance(q, a + ab * u));
    }
    return path.size() == 1 ? Distance(q, Vec3{path[0].x, 0, path[0].z}) : best;
}

} // namespace

void ControlBot::PlanDrive(Engine& engine, GameObject& van, GameObject& park) {
    DriveSettings& k = drive_.Settings();
    k.cruiseSpeed = hand_ == Hand::Mouse ? 8.0f : 10.0f;
    k.cornerSpeed = hand_ == Hand::Mouse ? 3.5f : 4.5f;
    core_.PlanDrive(engine, drive_, van, park);
}

float ControlBot::OffPath(Vec3 p) const {
    return drive_.Path().empty() ? 0.0f : DistanceToPath(drive_.Path(), p);
}

void ControlBot::Keys(std::set<SDL_Keycode> want) {
    for (auto it = held_.begin(); it != held_.end();) {
        if (want.count(*it)) {
            ++it;
            continue;
        }
        SDL_Event e{};
        e.type = SDL_KEYUP;
        e.key.windowID = host_.windowId;
        e.key.keysym.sym = *it;
        e.key.keysym.scancode = SDL_GetScancodeFromKey(*it);
        SDL_PushEvent(&e);
        it = held_.erase(it);
    }
    for (SDL_Keycode k : want) {
        if (held_.count(k)) continue;
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.windowID = host_.windowId;
        e.key.state = SDL_PRESSED;
        e.key.keysym.sym = k;
        e.key.keysym.scancode = SDL_GetScancodeFromKey(k);
        SDL_PushEvent(&e);
        held_.insert(k);
    }
}

void ControlBot::Tap(SDL_Keycode k) {
    for (Uint32 type : {Uint32(SDL_KEYDOWN), Uint32(SDL_KEYUP)}) {
        SDL_Event e{};
        e.type = type;
        e.key.windowID = host_.windowId;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = k;
        e.key.keysym.scancode = SDL_GetScancodeFromKey(k);
        SDL_PushEvent(&e);
    }
}

void ControlBot::MouseTo(Vec2 canvas, bool down) {
    Vec2 w = host_.canvasToWindow(canvas);
    SDL_Event m{};
    m.type = SDL_MOUSEMOTION;
    m.motion.windowID = host_.windowId;
    m.motion.x = int(std::lround(w.x));
    m.motion.y = int(std::lround(w.y));
    SDL_PushEvent(&m);
    mouseAt_ = canvas;
    if (down && !mouseDown_) {
        SDL_Event b{};
        b.type = SDL_MOUSEBUTTONDOWN;
        b.button.windowID = host_.windowId;
        b.button.button = SDL_BUTTON_LEFT;
        b.button.state = SDL_PRESSED;
        b.button.clicks = 1;
        b.button.x = m.motion.x;
        b.button.y = m.motion.y;
        SDL_PushEvent(&b);
        mouseDown_ = true;
    }
}

void ControlBot::MouseUp() {
    if (!mouseDown_) return;
    Vec2 w = host_.canvasToWindow(mouseAt_);
    SDL_Event b{};
    b.type = SDL_MOUSEBUTTONUP;
    b.button.windowID = host_.windowId;
    b.button.button = SDL_BUTTON_LEFT;
    b.button.state = SDL_RELEASED;
    b.button.x = int(std::lround(w.x));
    b.button.y = int(std::lround(w.y));
    SDL_PushEvent(&b);
    mouseDown_ = false;
    mouseOn_ = nullptr;
}

void ControlBot::Release() {
    Keys({});
    MouseUp();
    turn_ = Turn::None;
}

void ControlBot::Click(Vec2 canvas, double now, double seconds) {
    MouseTo(canvas, true);
    nextTap_ = now + seconds;
    tapFrame_ = frame_;
}

ControlBot::Result ControlBot::Step(Engine& engine, double now, Result stopAt) {
    ++frame_;
    // Driving reads the game clock: it stands while an ad or a dialog holds the game, and a frame that runs
    // long is cut short there too.
    double game = engine.Clock().time;
    float dt = lastGameTime_ < 0 ? 0.0f : float(std::clamp(game - lastGameTime_, 0.0, 0.25));
    lastGameTime_ = game;
    auto [gp, ui, layout] = AutopilotCore::Look(engine);
    if (!gp || !ui || !layout || !gp->Started()) return Result::Playing;
    const AutopilotCore::Outcome outcome = AutopilotCore::Result(*layout);
    if (outcome == AutopilotCore::Outcome::Won) {
        Release();
        return Result::Won;
    }
    if (outcome == AutopilotCore::Outcome::Lost) {
        Release();
        return Result::Lost;
    }
    // A click in progress: let it finish (the button must see the press for a frame or two).
    if (Holding(now)) return Result::Playing;
    if (hand_ == Hand::Mouse && mouseDown_ && turn_ == Turn::None) MouseUp();

    // The ad first, then the dialogs that wait for the player.
    using Dialog = AutopilotCore::Dialog;
    const Dialog dialog = AutopilotCore::Waiting(*layout);
    if (AdOverlay::Covering() || dialog != Dialog::None) {
        Release();
        if (hand_ == Hand::Keys) {
            Tap(AdOverlay::Covering() || dialog == Dialog::Pause ? SDLK_ESCAPE : SDLK_RETURN);
            nextTap_ = now + 0.25;
            tapFrame_ = frame_;
        } else {
            GameObject* button = dialog == Dialog::Gang ? IfShown(layout->Answer(GameScreen::Gang))
                                 : dialog == Dialog::Objective
                                     ? IfShown(layout->Answer(GameScreen::Objective))
                                 : dialog == Dialog::Pause ? IfShown(layout->Answer(GameScreen::Pause))
                                                           : nullptr;
            Click(AdOverlay::Covering() || !button ? AdOverlay::ClosePoint() : Centre(*button), now, 0.25);
        }
        return Result::Playing;
    }
    if (gp->c_level != lastStage_) {
        if (lastStage_ >= 0) ++stages_;
        Log::Infof("Autoplay: stage {} begins at {:.1f} s of game time", gp->c_level, game);
        lastStage_ = gp->c_level;
        driveGoal_ = walkGoal_ = nullptr;
        Release();
    }
    bool onFoot = AutopilotCore::OnFoot(*gp);
    bool gunfight = AutopilotCore::InGunfight(*gp, *ui);
    if (stopAt == Result::OnFoot && onFoot) return Result::OnFoot;
    if (stopAt == Result::Gunfight && gunfight) return Result::Gunfight;
    if (gunfight) {
        Shoot(engine);
        return Result::Playing;
    }
    if (onFoot) {
        if (turn_ != Turn::None) Release();
        Walk(*gp, *layout, engine);
    } else {
        Drive(*gp, *layout, engine, now, game, dt);
    }
    return Result::Playing;
}

void ControlBot::Walk(GamePlay& gp, const GameplayLayout& layout, Engine& engine) {
    const StageView* stage = layout.StageOf(gp.LevelTarget);
    if (!stage) return;
    GameObject* goal = AutopilotCore::WalkGoal(*stage);
    if (!goal) return;
    Vec3 pos = gp.Third_person->transform().Position();
    NavSystem* nav = engine.ActiveScene() ? engine.ActiveScene()->System<NavSystem>() : nullptr;
    if (goal != walkGoal_) {
        walkGoal_ = goal;
        walk_.Plan(nav, pos, goal->transform().Position());
    }
    Vec3 d = walk_.Direction(pos);
    // The controls move the character relative to the view it is watched through.
    auto* walker = gp.Third_person->GetComponent<CharacterWalker>();
    Vec3 fwd{0, 0, 1}, right{1, 0, 0};
    if (walker && walker->view) {
        Vec3 f = walker->view->transform().Forward();
        fwd = Vec3{f.x, 0, f.z}.Normalized();
        right = Vec3{fwd.z, 0, -fwd.x};
    }
    float x = Dot(d, right), y = Dot(d, fwd);
    if (hand_ == Hand::Keys) {
        std::set<SDL_Keycode> want;
        if (x > 0.38f) want.insert(SDLK_RIGHT);
        if (x < -0.38f) want.insert(SDLK_LEFT);
        if (y > 0.38f) want.insert(SDLK_UP);
        if (y < -0.38f) want.insert(SDLK_DOWN);
        Keys(want);
        return;
    }
    GameObject* stick = layout.Shown(GameControl::Joystick);
    auto* j = stick ? stick->GetComponent<TouchJoystick>() : nullptr;
    if (!j || Vec2{x, y}.Length() < 0.1f) {
        MouseUp();
        return;
    }
    Vec2 c = Centre(*stick);
    if (mouseOn_ != stick) {
        MouseUp();
        MouseTo(c, true);
        mouseOn_ = stick;
    }
    MouseTo(c + Vec2{x, y} * (j->movementRange * 0.9f), true);
}

void ControlBot::Shoot(Engine& engine) {
    // Turn the sights toward the nearest gangster still standing, firing all the while.
    Camera* cam = Camera::Main();
    if (!cam) return;
    const GameObject* best = nullptr;
    float bestDist = 1e9f;
    for (Scene* s : engine.LoadedScenes())
        for (auto& o : s->Objects())
            if (o->ActiveInHierarchy() && o->GetComponent<NavMeshManager>()) {
                float d = Distance(o->transform().Position(), cam->transform().Position());
                if (d < bestDist) bestDist = d, best = o.get();
            }
    if (!best) {
        Release();
        return;
    }
    // Only sideways: the gun's pitch is about the world's x axis, so pitching a turned gun would roll the
    // view.
    Vec3 v = cam->WorldToViewportPoint(best->transform().Position() + Vec3{0, 1.2f, 0});
    float dx = v.z > 0 ? v.x - 0.5f : 1.0f, dy = 0.0f;
    if (hand_ == Hand::Keys) {
        std::set<SDL_Keycode> want{SDLK_f};
        if (dx > 0.03f) want.insert(SDLK_RIGHT);
        if (dx < -0.03f) want.insert(SDLK_LEFT);
        Keys(want);
        return;
    }
    // The mouse held on the view fires, and dragging it aims: it pulls the scene, so it moves against the
    // aim.
    Vec2 centre = Vec2{640, 300};
    if (!mouseDown_) MouseTo(centre, true);
    MouseTo(mouseAt_ - Vec2{Clamp(dx, -0.2f, 0.2f), Clamp(dy, -0.2f, 0.2f)} * 60.0f, true);
    if (mouseAt_.x < 200 || mouseAt_.x > 1080 || mouseAt_.y < 200 || mouseAt_.y > 520) {
        MouseUp();
        MouseTo(centre, true);
    }
}

void ControlBot::Drive(GamePlay& gp, const GameplayLayout& layout, Engine& engine, double now, double game,
                       float dt) {
    auto* vc = gp.Van ? gp.Van->GetComponent<VehicleController>() : nullptr;
    const StageView* stage = layout.StageOf(gp.LevelTarget);
    if (!vc || !stage) return;
    GameObject* park = AutopilotCore::DriveGoal(*stage);
    bool forwardGear = true;
    if (layout.Shown(GameControl::Gear) && layout.GearForward())
        forwardGear = layout.GearForward()->ActiveSelf();
    VehicleInputs in;
    if (!park || !vc->Enabled()) {
        in.brake = 1;
        in.handbrake = 1;
    } else {
        const Transform& t = gp.Van->transform();
        // A player who has gone astray (off the way, or no nearer for a long while) looks at the map
        // again.
        float off = OffPath(t.Position());
        bool astray = park == driveGoal_ && (off > kAstrayMetres || game - closerAt_ > kNoProgressSeconds);
        if (astray)
            Log::Infof("Autoplay: {:.1f} m off the way, {:.0f} s without getting nearer: planning again", off,
                       game - closerAt_);
        if (park != driveGoal_ || astray) {
            driveGoal_ = park;
            PlanDrive(engine, *gp.Van, *park);
            closest_ = 1e30f;
            closerAt_ = game;
        }
        DriveState st{t.Position(), t.Forward(), vc->Speed()};
        st.clearAhead = drive_.SenseAhead(st);
        in = drive_.Update(st, dt);
        if (drive_.DistanceToGoal() < closest_ - kProgressMetres) {
            closest_ = drive_.DistanceToGoal();
            closerAt_ = game;
        }
    }
    if (game >= nextTrace_) {
        // Where it got to, for whoever reads the log of a run that was not won.
        nextTrace_ = game + 10;
        Vec3 p = gp.Van->transform().Position();
        Log::Infof("Autoplay: van at ({:.1f}, {:.1f}) at {:.1f} m/s, {:.0f} m to go; wants steer {:.2f} "
                   "throttle {:.2f} brake {:.2f}; {} gear, {}",
                   p.x, p.z, vc->Speed(), drive_.DistanceToGoal(), in.steer, in.throttle, in.brake,
                   forwardGear ? "forward" : "reverse",
                   turn_ == Turn::Wheel   ? "on the wheel"
                   : turn_ == Turn::Gas   ? "on the gas"
                   : turn_ == Turn::Brake ? "on the brake"
                                          : "hands off");
    }
    bool wantReverse = in.throttle < -0.05f;
    bool gearWrong = (in.throttle > 0.05f && !forwardGear) || (wantReverse && forwardGear);
    // A gear change shows a frame or two after its click; do not click again meanwhile.
    if (gearWrong && (game < gearWait_ || frame_ < gearFrame_ + 3)) return;
    if (gearWrong) {
        gearWait_ = game + 0.6;
        gearFrame_ = frame_;
    }
    bool braking = in.handbrake > 0.5f || Duty(in.brake, brakePhase_);
    bool gas = !braking && !gearWrong && Duty(std::fabs(in.throttle), throttlePhase_);
    float steerNow = vc->Steer();
    float err = in.steer - steerNow;

    if (hand_ == Hand::Keys) {
        std::set<SDL_Keycode> want;
        if (gearWrong) {
            Keys({});
            Tap(SDLK_r);
            nextTap_ = now + 0.2;
            tapFrame_ = frame_;
            return;
        }
        if (gas) want.insert(SDLK_UP);
        if (braking) want.insert(SDLK_DOWN);
        if (err > 0.08f || (in.steer > 0.9f && steerNow < 0.99f))
            want.insert(SDLK_RIGHT);
        else if (err < -0.08f || (in.steer < -0.9f && steerNow > -0.99f))
            want.insert(SDLK_LEFT);
        Keys(want);
        return;
    }

    // One pointer: a person with a mouse gets the van rolling on the gas, then lets it coast through the
    // bends holding the wheel (the van rolls a long way), and goes back to a pedal when the speed calls for
    // it.
    GameObject* wheelObj = layout.Shown(GameControl::SteeringWheel);
    auto* wheel = wheelObj ? wheelObj->GetComponent<SteeringWheel>() : nullptr;
    if (gearWrong) {
        if (GameObject* g = layout.Shown(GameControl::Gear)) {
            MouseUp();
            turn_ = Turn::None;
            Click(Centre(*g), now, 0.12);
        }
        return;
    }
    float speed = std::fabs(vc->Speed());
    bool stopping = in.handbrake > 0.5f || in.brake > 0.3f;
    float want = Clamp(drive_.TargetSpeed(), 3.0f, 6.0f);
    bool moving = std::fabs(in.throttle) > 0.05f;
    bool bend = wheel && std::fabs(in.steer) > 0.35f;
    ++framesInTurn_;
    Turn next = Turn::None;
    if (stopping) {
        next = Turn::Brake;
    } else if (bend) {
        // Turn the wheel to where it should be, then a short dab of gas before it has sprung back far, then
        // the wheel again: slow, but the van turns tight. Once rolling it coasts round on the wheel alone.
        float target = Clamp(in.steer * 1.15f, -1.0f, 1.0f);
        if (turn_ == Turn::Gas) {
            next = game - turnSince_ < 0.2 && speed < 2.8f ? Turn::Gas : Turn::Wheel;
        } else {
            bool set = turn_ == Turn::Wheel && framesInTurn_ >= 2 &&
                       std::fabs(wheel->GetClampedValue() - target) < 0.12f;
            next = set && speed < 1.8f && moving ? Turn::Gas : Turn::Wheel;
        }
    } else if (wheel && std::fabs(in.steer) > 0.12f &&
               ((turn_ == Turn::Wheel && (framesInTurn_ < 2 || game - turnSince_ < 0.12)) ||
                (turn_ != Turn::Wheel && game - turnSince_ > 0.35))) {
        next = Turn::Wheel; // a small correction now and then
    } else if (speed < want && moving) {
        next = Turn::Gas;
    } else if (speed > want + 2.0f) {
        next = Turn::Brake;
    }
    if (next != turn_) {
        MouseUp();
        turn_ = next;
        framesInTurn_ = 0;
        turnSince_ = game;
        if (next == Turn::Wheel) {
            wheelFrom_ = wheel->GetClampedValue();
            Vec2 c = Centre(*wheelObj);
            float r = UiSize(*wheelObj).y * 0.38f;
            MouseTo(c + Vec2{0, r}, true);
            wheelDeg_ = 90;
            mouseOn_ = wheelObj;
            return;
        }
        GameObject* pedal = next == Turn::Gas     ? layout.Shown(GameControl::Gas)
                            : next == Turn::Brake ? layout.Shown(GameControl::Brake)
                                                  : nullptr;
        if (pedal) {
            MouseTo(Centre(*pedal), true);
            mouseOn_ = pedal;
        }
        return;
    }
    if (turn_ == Turn::Wheel && wheel) {
        // Drag round the rim to where the wheel should stand; clockwise is to the right. The pointer goes a
        // quarter turn per frame at most, or the wheel would read the drag the wrong way round.
        Vec2 c = Centre(*wheelObj);
        float r = UiSize(*wheelObj).y * 0.38f;
        float target = Clamp(in.steer * 1.15f, -1.0f, 1.0f);
        float want = 90.0f - (target - wheelFrom_) * wheel->maximumSteeringAngle;
        wheelDeg_ += Clamp(want - wheelDeg_, -90.0f, 90.0f);
        Vec2 at = c + Vec2{std::cos(wheelDeg_ * kDeg2Rad), std::sin(wheelDeg_ * kDeg2Rad)} * r;
        MouseTo(at, true);
    }
}

} // namespace cv::window
