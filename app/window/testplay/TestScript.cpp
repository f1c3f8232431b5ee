/*
 * Plays a text script against the window, one command a line, by pushing SDL events and by reading
 * or changing the game through a ScriptProbe. Step is called again and again: it first finishes
 * the pending wait, then passes lines to Run until one starts a new wait, one fails or none are
 * left. A command that takes time only sets wait_ with a deadline, frame count or condition, and a
 * later Step completes it. Points are kept in canvas coordinates and converted to window pixels
 * when an event is made.
 */
#include "app/window/testplay/TestScript.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "game/frontend/LevelSelection.h"
#include "render/AdOverlay.h"

namespace cv::window {

using namespace cv::render;
namespace {

// Splits a line at white space. A word that starts with # drops the rest of the line, so `click 10
// 20 # go` gives three words, while a # inside a word is kept.
std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> w;
    std::istringstream in(line);
    std::string s;
    while (in >> s) {
        if (s[0] == '#') break;
        w.push_back(s);
    }
    return w;
}

// The whole word has to be a number: `3x` stores 3 in out and still returns false, so out means
// nothing after a failure. Text that is no number, or one out of range, makes stod throw and also
// ends as false.
bool Number(const std::string& s, double& out) {
    try {
        size_t used = 0;
        out = std::stod(s, &used);
        return used == s.size();
    } catch (const std::exception&) {
        return false;
    }
}

constexpr int kClickFrames = 3; // frames the button stays down in a click
constexpr int kGameplayScene = 3;

} // namespace

// The probe is built from host_, not from the parameter, which has already been moved from. This
// needs host_ to be declared before probe_ in the class, as members are initialised in that order.
TestScript::TestScript(std::vector<std::string> lines, Host host)
    : lines_(std::move(lines)), host_(std::move(host)),
      probe_({host_.windowFlags, host_.windowSize, host_.waiting}) {}

TestScript TestScript::FromFile(const std::string& path, Host host) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("the test script " + path + " cannot be read");
    std::vector<std::string> lines;
    // Blank and comment lines are kept, so that an index into lines_ matches the line number in
    // the script.
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    return TestScript(std::move(lines), std::move(host));
}

// Returns false so that a command can end with `return Fail(...)`. Step has already moved next_
// past the current line, which makes it the 1-based number of that line, also when a wait it
// started fails many frames later. Step does nothing more once the state is Failed.
bool TestScript::Fail(const std::string& why) {
    error_ = "script line " + std::to_string(next_) + ": " + why;
    state_ = State::Failed;
    return false;
}

// Scenes are searched in the order the engine lists them and the first match wins; null means that
// no loaded scene has the path.
GameObject* TestScript::Find(Engine& engine, const std::string& path) const {
    for (Scene* s : engine.LoadedScenes())
        if (GameObject* g = s->FindPath(path)) return g;
    return nullptr;
}

// Reads a point from word `at` onward. Two numbers are canvas coordinates; anything else is taken
// as the path of an object, which has to exist and be active. On false the script has already
// failed, so the caller only has to return.
bool TestScript::Point(Engine& engine, const std::vector<std::string>& w, size_t at, Vec2& out) {
    if (w.size() > at + 1) {
        double x = 0, y = 0;
        if (Number(w[at], x) && Number(w[at + 1], y)) {
            out = {float(x), float(y)};
            return true;
        }
    }
    if (w.size() <= at) return Fail("a point (X Y or a path) is missing");
    GameObject* go = Find(engine, w[at]);
    if (!go) return Fail("there is no object at " + w[at]);
    if (!go->ActiveInHierarchy()) return Fail(w[at] + " is not active");
    auto c = UiScreenCorners(*go);
    // The mean of the four corners is the centre even for a rotated rect: corners spanning (0,0)
    // to (100,40) give (50,20).
    out = (c[0] + c[1] + c[2] + c[3]) * 0.25f;
    return true;
}

// Queues one mouse event at a canvas point and remembers that point, which `up` and the end of a
// click use for the release.
void TestScript::Mouse(Vec2 canvas, Uint32 type) {
    Vec2 win = host_.canvasToWindow(canvas);
    SDL_Event e{};
    if (type == SDL_MOUSEMOTION) {
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = host_.windowId;
        e.motion.x = int(win.x + 0.5f);
        e.motion.y = int(win.y + 0.5f);
        // The relative motion is measured from mouseAt_, which still holds the previous point
        // here, so it must not be updated before the event is filled in.
        e.motion.xrel = int(win.x - host_.canvasToWindow(mouseAt_).x);
        e.motion.yrel = int(win.y - host_.canvasToWindow(mouseAt_).y);
        e.motion.state = 0;
    } else {
        e.type = type;
        e.button.windowID = host_.windowId;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = int(win.x + 0.5f);
        e.button.y = int(win.y + 0.5f);
    }
    mouseAt_ = canvas;
    SDL_PushEvent(&e);
}

// Queues one touch event. fingers_ maps each finger that is down to its last canvas point, and an
// up event removes the entry.
void TestScript::Finger(Uint32 type, int finger, Vec2 canvas) {
    Vec2 win = host_.canvasToWindow(canvas), size = host_.windowSize();
    // A finger without an earlier point starts from the new one, so its first event has a delta of
    // zero.
    Vec2 before = fingers_.count(finger) ? host_.canvasToWindow(fingers_[finger]) : win;
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = finger;
    // SDL gives touch positions as fractions of the window: x 320 in a window 640 wide is sent as
    // 0.5.
    e.tfinger.x = win.x / size.x;
    e.tfinger.y = win.y / size.y;
    e.tfinger.dx = (win.x - before.x) / size.x;
    e.tfinger.dy = (win.y - before.y) / size.y;
    e.tfinger.pressure = type == SDL_FINGERUP ? 0.0f : 1.0f;
    e.tfinger.windowID = host_.windowId;
    if (type == SDL_FINGERUP)
        fingers_.erase(finger);
    else
        fingers_[finger] = canvas;
    SDL_PushEvent(&e);
}

// Expects a name that SDL knows; Run checks this before it sends anything. The scancode is looked
// up from the key code, so both fields describe the same key.
void TestScript::KeyEvent(const std::string& name, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = host_.windowId;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = SDL_GetKeyFromName(name.c_str());
    e.key.keysym.scancode = SDL_GetScancodeFromKey(e.key.keysym.sym);
    SDL_PushEvent(&e);
}

// Only queues the event: the window itself is not minimized and loses no focus, though its event
// handling is told so.
bool TestScript::WindowEvent(const std::string& name) {
    static const std::map<std::string, Uint8> kEvents{{"focuslost", SDL_WINDOWEVENT_FOCUS_LOST},
                                                      {"focusgained", SDL_WINDOWEVENT_FOCUS_GAINED},
                                                      {"minimized", SDL_WINDOWEVENT_MINIMIZED},
                                                      {"restored", SDL_WINDOWEVENT_RESTORED}};
    auto it = kEvents.find(name);
    if (it == kEvents.end()) return Fail("usage: window focuslost|focusgained|minimized|restored");
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = host_.windowId;
    e.window.event = it->second;
    e.window.data1 = kPlayerEvent;
    SDL_PushEvent(&e);
    return true;
}

// Each form is matched together with its exact word count, so a misspelt or incomplete command
// falls through to the usage message. Errors from the pad itself come back in err and fail the
// script at the end.
bool TestScript::PadCommand(const std::vector<std::string>& w) {
    std::string err;
    double v = 0;
    const std::string what = w.size() > 1 ? w[1] : "";
    bool ok = true;
    if (what == "attach" && w.size() == 2) {
        ok = pad_->Attach(err);
    } else if (what == "detach" && w.size() == 2) {
        pad_->Detach();
    } else if (what == "button" && w.size() == 4 && (w[3] == "down" || w[3] == "up")) {
        ok = pad_->Button(w[2], w[3] == "down", err);
    } else if (what == "press" && w.size() == 3) {
        ok = pad_->Button(w[2], true, err);
        if (ok) {
            // The release comes from Step, so the name is kept until the wait runs out.
            heldPadButton_ = w[2];
            wait_ = Wait::PadUp;
            frames_ = kClickFrames;
        }
    } else if (what == "axis" && w.size() == 4 && Number(w[3], v)) {
        ok = pad_->Axis(w[2], float(v), err);
    } else {
        return Fail("usage: pad attach|detach, pad button NAME down|up, pad press NAME, pad axis NAME VALUE");
    }
    return ok || Fail(err);
}

// Runs the commands that go through the probe. The try block turns an exception about a bad path
// or value into a failure of the script line. Only `until` starts a wait; the others are settled
// at once.
bool TestScript::Check(Engine& engine, const std::vector<std::string>& w, double now) {
    const std::string& cmd = w[0];
    try {
        if (cmd == "note") {
            if (w.size() != 2) return Fail("usage: note PATH");
            // A second note of the same path replaces the first.
            notes_[w[1]] = probe_.Read(engine, w[1]);
            return true;
        }
        if (cmd == "set") {
            if (w.size() != 3) return Fail("usage: set PATH VALUE");
            probe_.Write(engine, w[1], w[2]);
            return true;
        }
        if (cmd == "call") {
            if (w.size() < 2) return Fail("usage: call PATH [ARG...]");
            probe_.Call(engine, w[1], std::vector<std::string>(w.begin() + 2, w.end()));
            return true;
        }
        if (cmd == "expect" && w.size() == 3 && (w[2] == "changed" || w[2] == "unchanged")) {
            auto kept = notes_.find(w[1]);
            if (kept == notes_.end())
                return Fail("expect " + w[1] + " " + w[2] + " needs a note of it first");
            nlohmann::json current = probe_.Read(engine, w[1]);
            // Fails when what happened differs from what was asked: a value noted as 3 and now 4
            // passes `changed` and fails `unchanged`.
            if ((current != kept->second) != (w[2] == "changed"))
                return Fail(w[1] + " was " + kept->second.dump() + " and is " + current.dump() + ": it " +
                            (w[2] == "changed" ? "did not change" : "changed"));
            return true;
        }
        bool until = cmd == "until";
        // Both commands need a path, an operator and a value; only `until` may have a fifth word,
        // its time limit.
        if (w.size() < 4 || w.size() > (until ? 5u : 4u) || !ScriptProbe::IsComparison(w[2]))
            return Fail(until ? "usage: until PATH OP VALUE [SECONDS]"
                              : "usage: expect PATH OP VALUE, or expect PATH changed|unchanged");
        nlohmann::json want = ScriptProbe::ParseValue(w[3]);
        if (!until) {
            std::string why = ScriptProbe::Compare(probe_.Read(engine, w[1]), w[2], want);
            return why.empty() || Fail(w[1] + " " + why);
        }
        std::string path = w[1], op = w[2];
        // Step polls this once a call. It captures `this` and the engine by reference, so neither
        // may move or go away while the wait is pending; the words are copied because w is gone by
        // then.
        condition_ = [this, &engine, path, op, want] {
            try {
                std::string why = ScriptProbe::Compare(probe_.Read(engine, path), op, want);
                // Rewritten at each poll, so a timeout reports the last value seen, as in "timed
                // out waiting until X == 3 (it is 2, not == 3)".
                conditionWhat_ = "until " + path + " " + op + " " + want.dump() + " (it " + why + ")";
                return why.empty();
            } catch (const std::exception& e) {
                // Unlike in `expect`, a path that cannot be read counts as not yet true, so a
                // script can wait for an object that is still to be created.
                conditionWhat_ = "until " + path + " " + op + " " + want.dump() + " (" + e.what() + ")";
                return false;
            }
        };
        double s = 10;
        if (w.size() == 5 && !Number(w[4], s)) return Fail("usage: until PATH OP VALUE [SECONDS]");
        wait_ = Wait::Condition;
        until_ = now + s;
        return true;
    } catch (const std::exception& e) {
        return Fail(e.what());
    }
}

// Meant to be called once a frame, since the frame waits count calls; `now` is in seconds and has
// to come from the same clock each time, as deadlines are stored from it. Several commands can run
// in one call. A finished or failed script just returns its state.
TestScript::State TestScript::Step(Engine& engine, double now) {
    if (state_ != State::Running) return state_;
    // Finish the command in progress first.
    switch (wait_) {
    case Wait::None:
        break;
    case Wait::Until:
        if (now < until_) return state_;
        break;
    case Wait::Frames:
        // The count drops before the test, so `frames 1` goes on at the next call, and so does
        // `frames 0`.
        if (--frames_ > 0) return state_;
        break;
    case Wait::Condition:
        // The condition is tested before the deadline, so one that comes true on the very last
        // call still passes.
        if (!condition_()) {
            if (now >= until_) {
                Fail("timed out waiting " + conditionWhat_);
                return state_;
            }
            return state_;
        }
        break;
    case Wait::Release:
        // With kClickFrames at 3 the button is released on the third call after the press, which
        // gives the UI frames in which to see it held.
        if (--frames_ > 0) return state_;
        Mouse(mouseAt_, SDL_MOUSEBUTTONUP);
        break;
    case Wait::KeyUp:
        if (now < until_) return state_;
        KeyEvent(heldKey_, false);
        break;
    case Wait::PadUp: {
        if (--frames_ > 0) return state_;
        std::string err;
        if (!pad_->Button(heldPadButton_, false, err)) {
            Fail(err);
            return state_;
        }
        break;
    }
    case Wait::Level:
        // The start-up scene's services come up in its first frames; then the level loads as from the list.
        if (engine.Clock().frameCount < 2) return state_;
        // The index is set before the load so that it is already in place when the scene starts.
        LevelSelection::Level_Index = level_;
        if (!engine.LoadScene(kGameplayScene)) {
            Fail("level " + std::to_string(level_) + " could not be loaded");
            return state_;
        }
        break;
    case Wait::Play: {
        // A stop at `time` also maps to Won, so winning before the time is up ends the command as
        // a success.
        bool early = !stopAt_.empty();
        ControlBot::Result stopAt = stopAt_ == "onfoot"     ? ControlBot::Result::OnFoot
                                    : stopAt_ == "gunfight" ? ControlBot::Result::Gunfight
                                                            : ControlBot::Result::Won;
        ControlBot::Result r = bot_->Step(engine, now, stopAt);
        if (early && r == stopAt) {
            bot_->Release();
            bot_.reset();
            break;
        }
        if (early && stopAt_ != "time" && r == ControlBot::Result::Won) {
            Fail("the level was won before it got to " + stopAt_);
            return state_;
        }
        if (r == ControlBot::Result::Lost) {
            bot_->Release();
            Fail("the level was lost after " + std::to_string(bot_->Stages()) + " stages");
            return state_;
        }
        if (r == ControlBot::Result::Playing) {
            // Running out of time is a success only for `time`. The bot is kept in that case,
            // while for any other stop it lets go and the script fails.
            if (now >= until_ && stopAt_ == "time") break; // keys stay held: the next autoplay goes on
            if (now >= until_) {
                bot_->Release();
                Fail("the level was not won in time (" + std::to_string(bot_->Stages()) + " stages done)");
            }
            return state_;
        }
        bot_.reset();
        break;
    }
    case Wait::AdClose:
        // One click is made on the close point and the ordinary click release ends the command. If
        // no ad covers the screen before the deadline, the script goes on without an error.
        if (AdOverlay::Covering()) {
            Mouse(AdOverlay::ClosePoint(), SDL_MOUSEMOTION);
            Mouse(AdOverlay::ClosePoint(), SDL_MOUSEBUTTONDOWN);
            wait_ = Wait::Release;
            frames_ = kClickFrames;
            return state_;
        }
        if (now < until_) return state_;
        break;
    }
    wait_ = Wait::None;
    // Lines run in this same call until one starts a wait, so `keydown` followed by `click` puts
    // both presses into one frame.
    while (state_ == State::Running && next_ < lines_.size()) {
        std::vector<std::string> w = Words(lines_[next_++]);
        if (w.empty()) continue;
        if (!Run(engine, w, now)) break;
        if (wait_ != Wait::None) break;
    }
    // The script is not finished while its last command still waits; a closing `wait 5` ends it
    // five seconds later.
    if (state_ == State::Running && wait_ == Wait::None && next_ >= lines_.size()) state_ = State::Finished;
    return state_;
}

// Carries out one command, with its name in w[0]. False means that Fail has been called; true
// means that the command is done or has set wait_ for Step to complete.
bool TestScript::Run(Engine& engine, const std::vector<std::string>& w, double now) {
    const std::string& cmd = w[0];
    double v = 0;
    // Falls back to the default when the word is missing or no number. The reset is needed because
    // Number may have stored part of the word.
    auto seconds = [&](size_t i, double def) {
        double s = def;
        if (w.size() > i && !Number(w[i], s)) s = def;
        return s;
    };
    if (cmd == "wait") {
        if (w.size() < 2 || !Number(w[1], v)) return Fail("usage: wait SECONDS");
        wait_ = Wait::Until;
        until_ = now + v;
        return true;
    }
    if (cmd == "frames") {
        if (w.size() < 2 || !Number(w[1], v)) return Fail("usage: frames N");
        wait_ = Wait::Frames;
        frames_ = int(v);
        return true;
    }
    if (cmd == "waitscene") {
        if (w.size() < 2 || !Number(w[1], v)) return Fail("usage: waitscene N [SECONDS]");
        int scene = int(v);
        Engine* e = &engine;
        condition_ = [e, scene] { return e->ActiveSceneIndex() == scene; };
        conditionWhat_ = "for scene " + w[1];
        wait_ = Wait::Condition;
        until_ = now + seconds(2, 30);
        return true;
    }
    if (cmd == "waitfor" || cmd == "waitgone") {
        if (w.size() < 2) return Fail("usage: " + cmd + " PATH [SECONDS]");
        bool want = cmd == "waitfor";
        std::string path = w[1];
        // The object is looked up again at each poll, since it can be created or destroyed
        // meanwhile. For `waitgone` a missing object and an inactive one both count as gone.
        condition_ = [this, &engine, path, want] {
            GameObject* g = Find(engine, path);
            return (g && g->ActiveInHierarchy()) == want;
        };
        conditionWhat_ = (want ? "for " : "for the end of ") + path;
        wait_ = Wait::Condition;
        until_ = now + seconds(2, 30);
        return true;
    }
    if (cmd == "click" || cmd == "down" || cmd == "move") {
        Vec2 p;
        if (!Point(engine, w, 1, p)) return false;
        // The pointer moves to the target before the press, as a real mouse would. After `down`
        // the button stays held, so `move` and then `up` make a drag.
        Mouse(p, SDL_MOUSEMOTION);
        if (cmd == "move") return true;
        Mouse(p, SDL_MOUSEBUTTONDOWN);
        if (cmd == "click") {
            wait_ = Wait::Release;
            frames_ = kClickFrames;
        }
        return true;
    }
    if (cmd == "up") {
        Mouse(mouseAt_, SDL_MOUSEBUTTONUP);
        return true;
    }
    if (cmd == "touch") {
        double n = 0;
        if (w.size() < 3 || (w[1] != "down" && w[1] != "move" && w[1] != "up") || !Number(w[2], n))
            return Fail("usage: touch down|move N POINT, or touch up N");
        int finger = int(n);
        if (w[1] == "up") {
            // The finger leaves from its last point, so one must be recorded; this is why `touch
            // up` takes no point.
            if (!fingers_.count(finger)) return Fail("finger " + w[2] + " is not down");
            Finger(SDL_FINGERUP, finger, fingers_[finger]);
            return true;
        }
        Vec2 p;
        if (!Point(engine, w, 3, p)) return false;
        Finger(w[1] == "down" ? SDL_FINGERDOWN : SDL_FINGERMOTION, finger, p);
        return true;
    }
    if (cmd == "key" || cmd == "keydown" || cmd == "keyup" || cmd == "hold") {
        if (w.size() < 2) return Fail("usage: " + cmd + " KEYNAME");
        if (SDL_GetKeyFromName(w[1].c_str()) == SDLK_UNKNOWN) return Fail("there is no key named " + w[1]);
        if (cmd == "keyup") {
            KeyEvent(w[1], false);
            return true;
        }
        KeyEvent(w[1], true);
        if (cmd == "keydown") return true;
        heldKey_ = w[1];
        wait_ = Wait::KeyUp;
        // `key` is held for 0.08 seconds and `hold` for the time given, or 0.1 without one; Step
        // sends the release on its first call after that.
        until_ = now + (cmd == "hold" ? seconds(2, 0.1) : 0.08);
        return true;
    }
    if (cmd == "autoplay") {
        if (w.size() < 2 || (w[1] != "keys" && w[1] != "mouse"))
            return Fail("usage: autoplay keys|mouse [SECONDS]");
        ControlBot::Host bh{host_.canvasToWindow, host_.windowId};
        ControlBot::Hand hand = w[1] == "keys" ? ControlBot::Hand::Keys : ControlBot::Hand::Mouse;
        // A bot left over from a stop at `time` goes on with its held keys and its progress if the
        // hand is the same. For the other hand it lets go first, or its keys would stay down under
        // the new player.
        if (!bot_ || bot_->Uses() != hand) {
            if (bot_) bot_->Release();
            bot_ = std::make_unique<ControlBot>(hand, bh);
        }
        wait_ = Wait::Play;
        until_ = now + seconds(2, 300);
        // The stop is the fourth word, so the seconds have to be written before it, as in
        // `autoplay keys 60 onfoot`.
        stopAt_ = w.size() > 3 ? w[3] : "";
        if (!stopAt_.empty() && stopAt_ != "onfoot" && stopAt_ != "gunfight" && stopAt_ != "time")
            return Fail("autoplay stops at onfoot, gunfight or time, not " + stopAt_);
        return true;
    }
    if (cmd == "closead") {
        wait_ = Wait::AdClose;
        until_ = now + seconds(1, 3);
        return true;
    }
    // `layout` is written during this call, while `shot` only asks for a picture and then waits
    // two frames for it.
    if (cmd == "shot" || cmd == "layout") {
        if (w.size() < 2) return Fail("usage: " + cmd + " FILE");
        (cmd == "shot" ? host_.requestShot : host_.writeLayout)(w[1]);
        if (cmd == "shot") {
            // The picture is taken as the next frame is drawn.
            wait_ = Wait::Frames;
            frames_ = 2;
        }
        return true;
    }
    if (cmd == "failshot") {
        if (w.size() != 2) return Fail("usage: failshot FILE");
        failShot_ = w[1];
        return true;
    }
    if (cmd == "resize") {
        double ww = 0, hh = 0;
        if (w.size() < 3 || !Number(w[1], ww) || !Number(w[2], hh) || ww < 64 || hh < 64)
            return Fail("usage: resize WIDTH HEIGHT (64 or more each)");
        host_.resize(int(ww), int(hh));
        // The new size gets a few frames to take effect before the next command uses the window.
        wait_ = Wait::Frames;
        frames_ = 3;
        return true;
    }
    if (cmd == "level") {
        if (w.size() != 2 || !Number(w[1], v) || v < 0) return Fail("usage: level N");
        level_ = int(v);
        wait_ = Wait::Level;
        return true;
    }
    if (cmd == "window") return w.size() == 2 ? WindowEvent(w[1]) : Fail("usage: window EVENT");
    if (cmd == "pad") return PadCommand(w);
    if (cmd == "accel") {
        double x = 0, y = 0, z = 0;
        if (w.size() != 4 || !Number(w[1], x) || !Number(w[2], y) || !Number(w[3], z))
            return Fail("usage: accel X Y Z (units of gravity)");
        // As a pad's motion sensor reports it: metres per second squared.
        SDL_Event e{};
        e.type = SDL_CONTROLLERSENSORUPDATE;
        e.csensor.which = pad_->Attached() ? pad_->Instance() : 0;
        e.csensor.sensor = SDL_SENSOR_ACCEL;
        // Script values are multiples of gravity: 1 is sent as about 9.81 and -0.5 as about -4.9.
        e.csensor.data[0] = float(x) * SDL_STANDARD_GRAVITY;
        e.csensor.data[1] = float(y) * SDL_STANDARD_GRAVITY;
        e.csensor.data[2] = float(z) * SDL_STANDARD_GRAVITY;
        SDL_PushEvent(&e);
        return true;
    }
    if (cmd == "expect" || cmd == "until" || cmd == "note" || cmd == "set" || cmd == "call")
        return Check(engine, w, now);
    if (cmd == "quit") {
        state_ = State::Finished;
        next_ = lines_.size();
        return true;
    }
    return Fail("unknown command '" + cmd + "'");
}

} // namespace cv::window
