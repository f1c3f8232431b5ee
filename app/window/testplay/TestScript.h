#pragma once
// A hidden test aid of the window (the file named by $CASHVAN_SCRIPT): plays the real window by putting mouse
// and key events into SDL's own event queue, so they take the same road as a player's, and saves pictures.
// One command a line; '#' starts a comment. Points are reference pixels (1280 x 720, origin bottom left) or a
// UI object's path ("/Canvas/Panel/Button": the centre of its laid-out rect).
//
//   wait S                  let S seconds pass         frames N          let N frames pass
//   waitscene N [S]         until scene N is active (fail after S seconds, default 30)
//   waitfor PATH [S]        until that object is active     waitgone PATH [S]   until it is not
//   click POINT             press and release the mouse there (held for a few frames)
//   down POINT / move POINT / up                     the mouse button, step by step
//   key NAME / keydown NAME / keyup NAME / hold NAME S   keys by SDL name ("Up", "Space", "Return")
//   touch down|move N POINT / touch up N                 finger N (several at once) on the touch screen
//   closead [S]             if a full-screen ad shows within S seconds, click its close control
//   autoplay keys|mouse [S] [UNTIL]  play the level with the keyboard alone or the mouse alone until it is
//   won
//                           (UNTIL: "onfoot", "gunfight" to stop there, "time" to stop after S seconds with
//                           the keys still held, for the next autoplay to go on); fails when it is lost or
//                           not done within S seconds (default 300)
//   resize W H              set the window's size in window pixels
//   level N                 straight into level N (as the level list would load it), once the start-up is up
//   window focuslost|focusgained|minimized|restored   the window event, as the window manager sends it
//   pad attach|detach       plug a virtual game pad in or out (testplay/VirtualPad.h names its controls)
//   pad button NAME down|up / pad press NAME / pad axis NAME VALUE
//   accel X Y Z             an accelerometer reading in units of gravity (from the pad's motion sensor)
//   expect PATH OP VALUE    the value at PATH (testplay/ScriptProbe.h) compares so (OP: == != < > <= >=)
//   expect PATH changed|unchanged   ... against the value `note PATH` kept
//   until PATH OP VALUE [S] wait until it does (fail after S seconds, default 10)
//   note PATH               keep the value at PATH for a later `expect PATH changed|unchanged`
//   set PATH VALUE / call PATH [ARG...]              write a value or call an operation, as the driver does
//   shot FILE               save the frame (.png, or .ppm)
//   failshot FILE           should the script fail later, save the frame it failed on there
//   layout FILE             save the active UI elements and their rects as JSON
//   quit                    end the program (exit code 0)
// A command that cannot be done (a path that is not there, a wait that runs out) ends the program with
// exit code 3 and says why on standard error.
#include <SDL.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/window/WindowPlayer.h"
#include "app/window/testplay/ControlBot.h"
#include "app/window/testplay/ScriptProbe.h"
#include "app/window/testplay/VirtualPad.h"

namespace cv {
class Engine;
class GameObject;
} // namespace cv

namespace cv::window {

class TestScript : public WindowPlayer {
  public:
    struct Host {
        std::function<Vec2(Vec2 canvas)> canvasToWindow;
        std::function<void(const std::string&)> requestShot;
        std::function<void(const std::string&)> writeLayout;
        std::function<void(int w, int h)> resize;
        std::function<Vec2()> windowSize;
        std::function<Uint32()> windowFlags;
        std::function<bool()> waiting;
        Uint32 windowId = 0;
    };
    TestScript(std::vector<std::string> lines, Host host);
    static TestScript FromFile(const std::string& path, Host host);

    // Runs commands until one has to wait; call once per frame before the window's events are read.
    State Step(Engine& engine, double now) override;
    const std::string& Error() const override { return error_; }
    // Where to save the frame the script failed on (`failshot`); empty when not asked for.
    const std::string& FailShot() const override { return failShot_; }

  private:
    bool Run(Engine& engine, const std::vector<std::string>& w, double now);
    bool Point(Engine& engine, const std::vector<std::string>& w, size_t at, Vec2& out);
    GameObject* Find(Engine& engine, const std::string& path) const;
    void Mouse(Vec2 canvas, Uint32 type);
    void KeyEvent(const std::string& name, bool down);
    void Finger(Uint32 type, int finger, Vec2 canvas);
    bool WindowEvent(const std::string& name);
    bool PadCommand(const std::vector<std::string>& w);
    bool Check(Engine& engine, const std::vector<std::string>& w, double now);
    bool Fail(const std::string& why);

    std::vector<std::string> lines_;
    Host host_;
    size_t next_ = 0;
    std::string error_, failShot_;
    State state_ = State::Running;
    // A command in progress.
    enum class Wait {
        None,
        Until,
        Frames,
        Condition,
        Release,
        KeyUp,
        PadUp,
        AdClose,
        Play,
        Level
    } wait_ = Wait::None;
    double until_ = 0;
    int frames_ = 0;
    std::function<bool()> condition_;
    std::string conditionWhat_;
    std::string heldKey_, heldPadButton_;
    int level_ = 0;
    Vec2 mouseAt_{};
    std::map<int, Vec2> fingers_;
    std::unique_ptr<ControlBot> bot_;
    std::string stopAt_;
    ScriptProbe probe_;
    std::unique_ptr<VirtualPad> pad_ = std::make_unique<VirtualPad>();
    std::map<std::string, nlohmann::json> notes_;
};

} // namespace cv::window
