// The level clock: its text form, the allowance per level, and the failure when time runs out.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "game/mission/Timer.h"
#include "tests/mission/MissionSession.h"

using cv::testing::MissionSession;
using nlohmann::json;

// Minutes and seconds are both cut toward zero, so 59.5 gives 00:59 and -0.01 shows no minus. Each
// part carries its own sign: -65 splits into -1 and -5, hence "-01:-05". Two digits are a minimum,
// so 6000 seconds read "100:00".
TEST(MissionTimer, FormatsWholeMinutesAndSecondsWithTwoDigits) {
    struct Case {
        float seconds;
        const char* text;
    } cases[] = {{420, "07:00"},   {300, "05:00"},   {500, "08:20"}, {59.5f, "00:59"},
                 {0.4f, "00:00"},  {125, "02:05"},   {60, "01:00"},  {-0.01f, "00:00"},
                 {-65, "-01:-05"}, {6000, "100:00"}, {-5, "00:-05"}};
    for (const Case& c : cases)
        EXPECT_EQ(cv::Timer::Format(c.seconds), c.text) << c.seconds;
}

// The objective dialog stays open here, so half a second of play must leave the time exactly at
// its allowance. Level 9 getting the same 500 as level 3 checks that later levels share the last
// value.
TEST(MissionTimer, EachLevelStartsOnItsAllowanceAndStandsUntilTheObjectiveCloses) {
    struct Case {
        int level;
        float seconds;
        const char* text;
    } cases[] = {
        {0, 300, "05:00"}, {1, 300, "05:00"}, {2, 420, "07:00"}, {3, 500, "08:20"}, {9, 500, "08:20"}};
    for (const Case& c : cases) {
        MissionSession d;
        d.Open(c.level);
        d("seconds 0.5");
        EXPECT_EQ(d("get Timer.time").get<float>(), c.seconds) << c.level;
        EXPECT_EQ(d("get Timer.timer.text"), c.text) << c.level;
        EXPECT_EQ(d("get Timer.timeFormat"), c.text) << c.level;
        EXPECT_EQ(d("get Timer.time_array.length"), 11);
    }
}

TEST(MissionTimer, TimeUpFailsTheLevelOnceAndOffersAnotherMinute) {
    MissionSession d;
    d.Open(0);
    EXPECT_FALSE(d("get Timer.timeup").get<bool>());
    d.CloseDialog();
    d("seconds 2");
    // Reading the log also empties it, so the count below sees only lines written after this
    // point.
    d("log");
    // Zero is crossed halfway through the next second, which leaves frames after expiry where a
    // repeated failure would be counted.
    d("set Timer.time 0.5");
    d("seconds 1");
    EXPECT_TRUE(d.ScreenShown(2));
    EXPECT_TRUE(d.Active("/GameplayCanvas/Screens/LevelFailed/Window/TimesUpOffer"));
    EXPECT_EQ(d.TimeScale(), 0);
    EXPECT_TRUE(d("get Timer.timeup").get<bool>());
    EXPECT_FALSE(d("get Timer.check").get<bool>());
    EXPECT_EQ(d("get Timer.timer.text"), "00:00");
    int failures = 0;
    for (auto& l : d("log"))
        failures += l["text"] == "Level Failed";
    EXPECT_EQ(failures, 1);
    d("seconds 1");
    EXPECT_EQ(d("log"), json::array()); // stopped: no second failure

    // What the time's-up reward does: the clock runs again from one minute.
    d("call Timer.ReSetTime");
    d("call UIManager.CrossBtn /GameplayCanvas/Screens/LevelFailed");
    d("seconds 1");
    // Just under 60 seconds remain, and the cut fraction makes that 00:59.
    EXPECT_EQ(d("get Timer.timer.text"), "00:59");
    // The flag stays set after the restart, so it alone cannot decide whether the next failure
    // shows the offer.
    EXPECT_TRUE(d("get Timer.timeup").get<bool>());
    // A failure that is not the clock's (a gangster's last hit) shows no continue offer.
    d("call UIManager.LevelFailed");
    EXPECT_TRUE(d.ScreenShown(2));
    EXPECT_FALSE(d.Active("/GameplayCanvas/Screens/LevelFailed/Window/TimesUpOffer"));
}

// Both statics are dirtied first, so the checks pass only if constructing an Engine resets them.
TEST(MissionTimer, StaticsStartOverWithEveryEngine) {
    cv::Timer::timeup = true;
    cv::Timer::timeFormat = "12:34";
    cv::EngineOptions o;
    o.inMemoryStore = true;
    cv::Engine e(o);
    EXPECT_FALSE(cv::Timer::timeup);
    EXPECT_EQ(cv::Timer::timeFormat, "");
}
