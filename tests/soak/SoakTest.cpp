// A short soak: levels played back to back in one process through the menu, the level grid, the autopilot and
// the result screens' buttons, each one ending on a result screen with no error line the game's flow does not
// explain.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bench/SoakRun.h"
#include "tests/support/DriveSession.h"

namespace {

using cv::bench::SoakButton;
using cv::bench::SoakLevel;
using cv::bench::SoakMove;

// The quickest levels to win, every button of both result screens, and levels run out of time (the failed
// screen) in between.
struct Step {
    SoakMove move;      // pressed after this level
    bool runOutOfTime;  // the clock is nearly spent when the level opens
    int expectLevel;    // the level this step must open on
    const char* expect; // its result screen
};
const Step kSteps[] = {
    {{SoakButton::Next, 1}, false, 0, "complete"},  {{SoakButton::Retry, 1}, false, 1, "complete"},
    {{SoakButton::Retry, 1}, true, 1, "failed"},    {{SoakButton::Home, 2}, true, 1, "failed"},
    {{SoakButton::Home, 0}, false, 2, "complete"},  {{SoakButton::Home, 5}, true, 0, "failed"},
    {{SoakButton::Retry, 5}, true, 5, "failed"},    {{SoakButton::Home, 9}, true, 5, "failed"},
    {{SoakButton::Retry, 9}, true, 9, "failed"},    {{SoakButton::Home, 0}, true, 9, "failed"},
    {{SoakButton::Retry, 0}, false, 0, "complete"}, {{SoakButton::Home, 0}, true, 0, "failed"},
};

} // namespace

TEST(Soak, LevelsBackToBackEndOnTheirResultScreensWithNoUnexplainedErrors) {
    cv::testing::DriveSession d;
    long step = 0;
    cv::bench::SoakSession soak(d.driver(), [&](const SoakLevel&) { return kSteps[step].move; });
    for (; step < long(std::size(kSteps)); ++step) {
        const Step& s = kSteps[step];
        SoakLevel run;
        try {
            run = soak.PlayNext([&](cv::Driver&) {
                if (s.runOutOfTime) soak.Do("set Timer.time 3");
            });
        } catch (const cv::bench::SoakError& e) {
            FAIL() << "step " << step << ": " << e.what();
        }
        EXPECT_EQ(run.level, s.expectLevel) << "step " << step;
        EXPECT_EQ(run.result, s.expect) << "step " << step << " level " << run.level;
        EXPECT_TRUE(run.unexplained.empty())
            << "step " << step << ": " << ::testing::PrintToString(run.unexplained);
        EXPECT_EQ(cv::bench::ButtonName(run.button), cv::bench::ButtonName(s.move.button)) << "step " << step;
    }
    EXPECT_TRUE(soak.LaunchErrors().empty()) << ::testing::PrintToString(soak.LaunchErrors());
}
