/*
 * Runs the level clock: Start picks the allowance by level index, Update moves time from the
 * remaining to the consumed count and refreshes both texts, and reaching zero fails the level
 * through UIManager. The check flag gates all of it, and ReSetTime sets it again.
 */
#include "game/mission/Timer.h"

#include <cmath>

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
// A custom "00" number format: at least two digits, the sign in front of them. By hand: it runs every frame.
void AppendTwoDigits(std::string& out, int v) {
    if (v < 0) out += '-';
    // Negating as unsigned keeps the lowest int from overflowing.
    unsigned u = v < 0 ? 0u - unsigned(v) : unsigned(v);
    char digits[12];
    int n = 0;
    // Digits come out last first, and the loop runs once even for zero: 7 gives '7', is padded
    // with '0' and is then written backwards as "07".
    do {
        digits[n++] = char('0' + u % 10);
        u /= 10;
    } while (u);
    if (n < 2) digits[n++] = '0';
    while (n)
        out += digits[--n];
}
} // namespace

std::string Timer::Format(float seconds) {
    // For example, 125.9 seconds gives 2 minutes and 5 seconds, so "02:05".
    int minutes = int(seconds / 60.0f);
    int secs = int(std::fmod(seconds, 60.0f));
    std::string s;
    s.reserve(8);
    AppendTwoDigits(s, minutes);
    s += ':';
    AppendTwoDigits(s, secs);
    return s;
}

void Timer::Start() {
    timeFormat = "";
    timeup = false;
    // Replaces any values the field held before.
    time_array = {300, 300, 420, 500, 500, 500, 500, 500, 500, 500, 500};
    int level = mission::LevelIndex();
    // Level 2 gets 420 seconds, shown as "07:00"; an index outside the list leaves the time field
    // as it was.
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
        // Stops the clock, so LevelFailed is not called again on the next frame.
        check = false;
    }
}

void Timer::ReSetTime() {
    check = true;
    // The consumed count is not touched, so the level's time still includes play before the reset.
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
