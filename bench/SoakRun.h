#pragma once
// Levels played back to back in one process the way a player goes through the game: through the in-process
// driver, the menu's play button, the level grid, the autopilot in the level, and a button of the result
// screen (retry, next or home) to go on. Shared by the soak mode of the benchmark binary and its short test,
// so it lives in this header alone.
#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "app/AutoPlayer.h"
#include "app/Driver.h"

namespace cv::bench {

enum class SoakButton { Retry, Next, Home };

inline const char* ButtonName(SoakButton b) {
    return b == SoakButton::Retry ? "Retry" : b == SoakButton::Next ? "Next" : "Home";
}

// One level played.
struct SoakLevel {
    long index = 0;     // levels played before this one
    int level = -1;     // the level the gameplay scene opened on
    int chosen = -1;    // the level that was chosen to get there
    std::string result; // "complete", "all complete", "failed", or "none" when no result screen showed
    SoakButton button = SoakButton::Retry; // pressed on the result screen
    double gameSeconds = 0;
    long frames = 0;
    std::vector<std::string> unexplained; // error-log lines that the game's normal flow does not explain
};

// What to press on the result screen, and which level to choose on the level grid afterwards (for Next and
// Home; ignored for Retry, which plays the same level again).
struct SoakMove {
    SoakButton button = SoakButton::Retry;
    int level = 0;
};
using SoakPolicy = std::function<SoakMove(const SoakLevel& done)>;

// The long run's mix: a completed level goes on to the next one, is played again, or goes home and on to the
// next from the menu, in turn; a failed one is tried again once, then left from the menu for the next.
inline SoakMove DefaultSoakMove(const SoakLevel& done) {
    int next = (done.level + 1) % 10;
    if (done.result == "complete") {
        switch (done.index % 3) {
        case 0:
            return {SoakButton::Next, next};
        case 1:
            return {SoakButton::Retry, done.level};
        default:
            return {SoakButton::Home, next};
        }
    }
    if (done.result == "all complete") return done.index % 2 ? SoakMove{SoakButton::Home, 0} : SoakMove{};
    return done.index % 2 ? SoakMove{SoakButton::Home, next} : SoakMove{SoakButton::Retry, done.level};
}

// The flow could not go on (a control missing or covered, a scene that never came).
struct SoakError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class SoakSession {
  public:
    static constexpr double kMaxLevelSeconds = 1200; // game time before a level counts as stuck

    explicit SoakSession(Driver& driver, SoakPolicy policy = DefaultSoakMove)
        : d_(driver), policy_(std::move(policy)) {}

    // Error-log lines the game writes on its error channel as part of its normal flow: the ad service's own
    // progress lines ("Tavrin..." loading, showing, no fill from the ad network simulator).
    static bool Explained(const std::string& line) { return line.rfind("Tavrin", 0) == 0; }

    // Plays the next level to its result screen and presses the policy's button. `beforePlay` runs once the
    // level's scene is up, before the autopilot takes over. Throws SoakError when the game cannot be walked
    // on.
    SoakLevel PlayNext(const std::function<void(Driver&)>& beforePlay = {}) {
        SoakLevel run;
        run.index = played_;
        if (!launched_) Launch();
        run.chosen = pending_.level;
        Enter(pending_);
        run.level = Get("GamePlay.level_index").get<int>();
        if (beforePlay) beforePlay(d_);

        AutoPlayer player(d_.GetEngine());
        double start = d_.GetEngine().Clock().time;
        long guard = long(kMaxLevelSeconds * 60) * 4;
        while (player.Step() && d_.GetEngine().Clock().time - start < kMaxLevelSeconds && run.frames < guard)
            ++run.frames;
        run.gameSeconds = d_.GetEngine().Clock().time - start;

        // The result screens, the all-levels one first: it may show over the level-complete one.
        static const std::pair<const char*, const char*> kResults[] = {
            {"AllLevelsComplete", "all complete"}, {"LevelComplete", "complete"}, {"LevelFailed", "failed"}};
        std::string screen;
        run.result = "none";
        for (const auto& [name, result] : kResults)
            if (Active(kScreens + name)) {
                screen = name;
                run.result = result;
                break;
            }

        if (screen.empty()) {
            // Stuck in the level: leave it as a player would, through the pause screen's home button.
            Tap("/GameplayCanvas/PauseBtn");
            Tap(kScreens + "Pause/Window/Home");
            WaitScene(1);
            pending_ = {SoakButton::Home, run.level};
            from_ = SoakButton::Home;
        } else {
            if (Active(kScreens + "RateUs")) Tap(kScreens + "RateUs/Window/Later");
            SoakMove move = policy_(run);
            if (move.button == SoakButton::Next && screen != "LevelComplete") move.button = SoakButton::Home;
            if (move.button == SoakButton::Retry) move.level = run.level;
            run.button = move.button;
            Tap(kScreens + screen + "/Window/" + ButtonName(move.button));
            WaitScene(move.button == SoakButton::Retry ? 3 : move.button == SoakButton::Next ? 2 : 1);
            if (move.button == SoakButton::Retry && Active(kScreens + screen))
                throw SoakError("Retry on " + screen + " did not load the level again");
            pending_ = move;
            from_ = move.button;
        }
        Collect(run.unexplained);
        ++played_;
        return run;
    }

    // Unexplained error lines of the launch, before the first level.
    const std::vector<std::string>& LaunchErrors() const { return launchErrors_; }

    // Any answer of the driver; throws SoakError on a refused command.
    nlohmann::json Do(const std::string& line) {
        nlohmann::json a = nlohmann::json::parse(d_.Handle(line), nullptr, false);
        if (a.is_discarded() || !a.value("ok", false))
            throw SoakError(line + " -> " + (a.is_discarded() ? std::string("no answer") : a.dump()));
        return a.contains("value") ? a["value"] : nlohmann::json();
    }

  private:
    inline static const std::string kScreens = "/GameplayCanvas/Screens/";

    nlohmann::json Get(const std::string& path) { return Do("get " + path); }
    bool Active(const std::string& path) {
        nlohmann::json a =
            nlohmann::json::parse(d_.Handle("get " + path + ".activeInHierarchy"), nullptr, false);
        return !a.is_discarded() && a.value("ok", false) && a["value"] == true;
    }
    void Frames(int n) { Do("frames " + std::to_string(n)); }
    // A tap and the two frames of its press and release.
    void Tap(const std::string& path) {
        CloseAd();
        Do("tap " + path);
        Frames(2);
    }
    void WaitScene(int index, double maxSeconds = 30) {
        nlohmann::json a =
            Do("until Scene.index == " + std::to_string(index) + " " + std::to_string(maxSeconds));
        if (!a.value("met", false)) throw SoakError("scene " + std::to_string(index) + " did not load");
        Frames(2);
    }
    // A full-screen ad covers the game: close it as a player would, waiting first for one that its notice
    // says is coming.
    void CloseAd() {
        for (int wait = 0; wait < 100; ++wait) {
            if (!Do("adsim state").value("onScreen", nlohmann::json()).is_null()) {
                Do("adsim close");
                Frames(2);
            } else if (Active("/AdsManager/AdsCanvas/AdsNotifierPanel")) {
                Frames(6);
            } else {
                return;
            }
        }
        throw SoakError("the ad notice stayed on screen for 10 s with no ad to close");
    }

    // Launch as a player would: the start-up scene, the consent answer, and on to the menu.
    void Launch() {
        for (int i = 0; i < 10; ++i)
            Do("setpref level" + std::to_string(i) + " int 1"); // a player who has opened every level
        Do("start");
        Frames(1);
        if (Active("/ConsentScreen/ConsentDialog/OkBtn")) Tap("/ConsentScreen/ConsentDialog/OkBtn");
        WaitScene(1, 60);
        Collect(launchErrors_);
        launched_ = true;
        pending_ = {SoakButton::Home, 0};
        from_ = SoakButton::Home;
    }

    // From the menu (after Home), the level grid (after Next) or the level itself (after Retry) into the
    // level.
    void Enter(const SoakMove& move) {
        if (from_ == SoakButton::Home) {
            Tap("/MenuCanvas/MainPanel/PlayBtn");
            WaitScene(2);
        }
        if (from_ != SoakButton::Retry) {
            Tap("/LevelCanvas/Panel/LevelGrid/Level" + std::to_string(move.level) + "/Face");
            WaitScene(3, 15);
        }
        CloseAd();
    }

    void Collect(std::vector<std::string>& out) {
        for (const auto& line : Do("log"))
            if (line.value("level", "") == "error" && !Explained(line.value("text", "")))
                out.push_back(line.value("text", ""));
    }

    Driver& d_;
    SoakPolicy policy_;
    bool launched_ = false;
    long played_ = 0;
    SoakMove pending_;
    SoakButton from_ = SoakButton::Home;
    std::vector<std::string> launchErrors_;
};

} // namespace cv::bench
