// The cash award near the int limit: the total went past it (signed overflow, a negative total in a release
// build). It stops at the int maximum.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "tests/mission/MissionSession.h"

namespace {

using cv::testing::MissionSession;
using nlohmann::json;

TEST(CashTotal, TheAwardStopsAtTheIntMaximum) {
    struct Case {
        long before;
        const char* award; // the level screens' operation that pays
        long after;
    } cases[] = {
        {0, "LevelComplete", 5000},
        {INT_MAX - 5000, "LevelComplete", INT_MAX},
        {INT_MAX - 4999, "LevelComplete", INT_MAX},
        {INT_MAX - 1, "AllLevelComplete", INT_MAX},
        {INT_MAX, "LevelComplete", INT_MAX},
        {INT_MIN, "AllLevelComplete", INT_MIN + 5000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.before) + " " + c.award);
        MissionSession d;
        d("setpref AllCash int " + std::to_string(c.before));
        d.Open(c.award == std::string("AllLevelComplete") ? 9 : 0);
        d(std::string("call UIManager.") + c.award);
        EXPECT_EQ(d("pref AllCash"), (json{{"int", c.after}}));
    }
}

} // namespace
