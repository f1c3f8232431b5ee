#include "game/mission/Timer.h"

#include <cmath>
#include <cstdlib>

#include <fmt/format.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/ui/Text.h"
#include "game/mission/MissionBridge.h"
#include "game/mission/UIManager.h"

namespace cv {

std::string Timer::timeFormat;
bool Timer::timeup = false;

namespace {
// A custom "00" number format: at least two digits, the sign in front of them.
std::string TwoDigits(int v) {
    return (v < 0 ? "-" : "") + fmt::format("{:02}", std::abs(v));
}
} // namespace

std::string Timer::Format(float seconds) {
    int minutes = int(seconds / 60.0f);
    int secs = int(std::fmod(seconds, 60.0f));
    return TwoDigits(minutes) + ":" + TwoDigits(secs);
}

void Timer::Start() {
    timeFormat = "";
    timeup = false;
    time_array = {300, 300, 420, 500, 500, 500, 500, 500, 500, 500, 500};
    int level = mission::LevelIndex();
    if (level >= 0 && level < int(time_array.size())) time = float(time_array[size_t(level)]);
    check = true;
}

void Timer::Update() {
    if (!check) return;
    float dt = Time::DeltaTime();
    time -= dt;
    consumed += dt;
    timeFormat = Format(time);
    if (timer) timer->text = timeFormat;
    levelCompTime = Format(consumed);
    if (time <= 0) {
        timeup = true;
        if (UIManager* ui = UI_control ? UI_control->GetComponent<UIManager>() : nullptr) ui->LevelFailed();
        Log::Info("Level Failed");
        check = false;
    }
}

void Timer::ReSetTime() {
    check = true;
    time = 60.0f;
}

CV_REGISTER_CLASS(Timer) {
    r.Priority(10);
    r.Field("timer", &Timer::timer).Field("completedText", &Timer::completedText);
    r.Field("time", &Timer::time).Field("consumed", &Timer::consumed);
    r.Static("timeFormat", &Timer::timeFormat).Static("timeup", &Timer::timeup);
    r.Field("check", &Timer::check).Field("time_array", &Timer::time_array);
    r.Field("UI_control", &Timer::UI_control).Field("levelCompTime", &Timer::levelCompTime);
    r.Op("ReSetTime", &Timer::ReSetTime).Op("ShowCompleteTime", &Timer::ShowCompleteTime);
    r.ResetStatics([] {
        Timer::timeFormat = "";
        Timer::timeup = false;
    });
}

} // namespace cv
