// The more-games catalogue: the shipped file and the faults that would break a draw or a link.
#include "game/scenes/content/MoreGamesContent.h"
#include "game/scenes/content/ContentError.h"

#include <gtest/gtest.h>

#include <set>

namespace cv::content {
namespace {

TEST(MoreGamesContent, ShippedCatalogueLoads) {
    const auto c = MoreGamesContent::Load(std::string(CASHVAN_SOURCE_DIR) + "/content/moregames.json");
    // The parser itself accepts three games; the shipped list is held to six. ASSERT ends the test
    // here, so the loop below does not run on a short list.
    ASSERT_GE(c.games.size(), 6u);
    EXPECT_GT(c.changeTime, 0);
    std::set<std::string> icons;
    for (const auto& g : c.games) {
        EXPECT_TRUE(MoreGamesContent::IsPackageName(g.packageName)) << g.packageName;
        EXPECT_NE(g.icon, g.iconPressed);
        icons.insert(g.icon);
    }
    // A set keeps equal names once, so two games sharing an icon would make it smaller than the
    // list.
    EXPECT_EQ(icons.size(), c.games.size()) << "each game has its own picture";
}

// The cases also fix which fault is reported first. A list of one game that lacks iconPressed is
// blamed at /games for its length, not at the game, and a missing or zero changeTime is reported
// before the empty list. A repeated package is blamed at its second place: item 2 repeats item 0,
// so the pointer is /games/2/packageName.
TEST(MoreGamesContent, BrokenCatalogues) {
    struct {
        const char* text;
        const char* pointer;
        const char* reason;
    } cases[] = {
        {R"({"changeTime": 9, "games": [{"packageName": "a.b", "icon": "i1", "iconPressed": "p1"},
                                         {"packageName": "a.c", "icon": "i2", "iconPressed": "p2"}]})",
         "/games", "at least 3 items, found 2"},
        {R"({"changeTime": 9, "games": [{"packageName": "a.b", "icon": "i1", "iconPressed": "p1"},
                                         {"packageName": "a.c", "icon": "i2", "iconPressed": "p2"},
                                         {"packageName": "a.b", "icon": "i3", "iconPressed": "p3"}]})",
         "/games/2/packageName", "listed twice"},
        {R"({"changeTime": 9, "games": [{"packageName": "a.b", "icon": "i1", "iconPressed": "p1"},
                                         {"packageName": "notapackage", "icon": "i2", "iconPressed": "p2"},
                                         {"packageName": "a.d", "icon": "i3", "iconPressed": "p3"}]})",
         "/games/1/packageName", "expected a package name"},
        {R"({"changeTime": 9, "games": [{"packageName": "a.b", "icon": "i1", "iconPressed": "p1"},
                                         {"packageName": "a.c", "icon": "../i2.png", "iconPressed": "p2"},
                                         {"packageName": "a.d", "icon": "i3", "iconPressed": "p3"}]})",
         "/games/1/icon", "expected a picture name"},
        {R"({"changeTime": 9, "games": [{"packageName": "a.b", "icon": "i1"}]})", "/games",
         "at least 3 items, found 1"},
        {R"({"games": []})", "/changeTime", "missing required field"},
        {R"({"changeTime": 0, "games": []})", "/changeTime", "expected a number from 0.5"},
    };
    for (const auto& c : cases) {
        try {
            MoreGamesContent::Parse(c.text, "games.json");
            // ADD_FAILURE does not leave the test, so the remaining cases still run after one that
            // loads by mistake.
            ADD_FAILURE() << "loaded: " << c.text;
        } catch (const ContentError& e) {
            EXPECT_EQ(e.File(), "games.json");
            // The pointer must match exactly, while the reason need only contain the given piece,
            // which leaves the rest of the wording free to change.
            EXPECT_EQ(e.Pointer(), c.pointer) << e.what();
            EXPECT_NE(e.Reason().find(c.reason), std::string::npos) << e.what();
        }
    }
}

// A name needs at least two parts joined by single dots, with none of them empty. Digits and
// underscores are fine inside a part, as in "game_2" and "x9", but "9lives" fails because it
// starts with a digit.
TEST(MoreGamesContent, PackageNames) {
    for (const char* ok : {"com.cashvanworks.citytruck", "a.b", "org.game_2.x9"}) {
        EXPECT_TRUE(MoreGamesContent::IsPackageName(ok)) << ok;
    }
    // The last three hold a hyphen, a slash and a blank, characters that a part may not contain.
    for (const char* bad :
         {"", "com", "com.", ".com", "com..x", "com.9lives", "com.a-b", "com.a/b", "com.a b"}) {
        EXPECT_FALSE(MoreGamesContent::IsPackageName(bad)) << bad;
    }
}

} // namespace
} // namespace cv::content
