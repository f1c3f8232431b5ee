// The on-screen captions: the shipped file, the faults a translator or an editor could make in it, and one
// name for each steering option wherever it is offered.
#include "game/scenes/content/CaptionsContent.h"
#include "game/scenes/content/ContentError.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

#include "tests/support/DriveSession.h"

namespace cv::content {
namespace {

using nlohmann::json;

// Checks that the captions file loads, that damaged copies of it are refused with the file, the
// place and the reason, and that two scenes show the same steering names. The damaged copies exist
// only in memory: the file's JSON is patched in one place, dumped to text and parsed under a bare
// file name. The last test loads the real scenes in a DriveSession and reads the texts from their
// objects.
const std::string kShipped = std::string(CASHVAN_SOURCE_DIR) + "/content/captions.json";

// Reads the file afresh on each call, so no case sees another's patch. If the file cannot be
// opened the text is empty and json::parse throws.
json Shipped() {
    std::ifstream in(kShipped);
    std::stringstream text;
    text << in.rdbuf();
    return json::parse(text.str());
}

TEST(CaptionsContent, ShippedFileLoads) {
    const CaptionsContent c = CaptionsContent::Load(kShipped);
    EXPECT_EQ(c.menu.play, "PLAY");
    EXPECT_EQ(c.levels.title, "SELECT LEVEL");
    EXPECT_EQ(c.settings.buttons, "BUTTONS");
    EXPECT_EQ(c.gameplay.distanceUnit, "m");
}

TEST(CaptionsContent, BrokenFilesNameTheCaptionAndTheFault) {
    struct Case {
        const char* name;
        json patch; // a JSON patch applied to the shipped file
        const char* pointer;
        const char* reason;
    };
    // One character over the limit: 121 for the 120 in the message. Round brackets matter, since
    // braces would make a string of two characters.
    const std::string tooLong(CaptionsContent::kMaxLength + 1, 'x');
    // Each patch is an array of operation objects and makes one change. The misspelt caption is
    // added beside the correct one, so the unknown name is the only fault to report.
    const Case cases[] = {
        {"missing caption", json::array({{{"op", "remove"}, {"path", "/menu/play"}}}), "/menu/play",
         "missing required field"},
        {"missing screen", json::array({{{"op", "remove"}, {"path", "/ads"}}}), "/ads",
         "missing required field"},
        {"misspelt caption", json::array({{{"op", "add"}, {"path", "/menu/plai"}, {"value", "PLAY"}}}),
         "/menu/plai", "unknown caption \"plai\""},
        {"unknown screen", json::array({{{"op", "add"}, {"path", "/shop"}, {"value", json::object()}}}),
         "/shop", "unknown field"},
        {"empty", json::array({{{"op", "replace"}, {"path", "/gameplay/pistol"}, {"value", ""}}}),
         "/gameplay/pistol", "non-empty"},
        {"not a string", json::array({{{"op", "replace"}, {"path", "/settings/buttons"}, {"value", 3}}}),
         "/settings/buttons", "expected a string"},
        {"too long", json::array({{{"op", "replace"}, {"path", "/levels/tip"}, {"value", tooLong}}}),
         "/levels/tip", "at most 120 characters"},
        {"screen not an object", json::array({{{"op", "replace"}, {"path", "/menu"}, {"value", "PLAY"}}}),
         "/menu", "expected an object"},
        {"other format", json::array({{{"op", "replace"}, {"path", "/format"}, {"value", 2}}}), "/format",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Done before the try block: a patch that removes or replaces a path the shipped file
        // lacks throws and fails the test, so it cannot pass for a fault found by Parse.
        std::string text = Shipped().patch(c.patch).dump();
        try {
            CaptionsContent::Parse(text, "captions.json");
            ADD_FAILURE() << "loaded";
        } catch (const ContentError& e) {
            EXPECT_EQ(e.File(), "captions.json");
            EXPECT_EQ(e.Pointer(), c.pointer) << e.what();
            EXPECT_NE(e.Reason().find(c.reason), std::string::npos) << e.what();
        }
    }
    // This text is not JSON at all, so there is no caption to point to and only the file name is
    // checked. The parser's own exception type would not be caught here.
    try {
        CaptionsContent::Parse("{\"format\": 1,", "captions.json");
        ADD_FAILURE() << "loaded a cut file";
    } catch (const ContentError& e) {
        EXPECT_NE(std::string(e.what()).find("captions.json"), std::string::npos) << e.what();
    }
}

TEST(CaptionsContent, EachSteeringOptionHasOneNameInTheMenuAndThePauseScreen) {
    cv::testing::DriveSession d;
    d("load 1");
    d("frames 1");
    const std::string menu = "/MenuCanvas/Screens/SettingsScreen/Window/SteerBtn/";
    // Copied out before load 3 replaces the menu. The conversion to std::string throws on a path
    // without a text, so missing captions cannot count as equal.
    const std::string names[] = {d("get " + menu + "Wheel/Caption.Text.text"),
                                 d("get " + menu + "Buttons/Caption.Text.text"),
                                 d("get " + menu + "Tilt/Caption.Text.text")};
    d("load 3");
    d("frames 1");
    const std::string pause = "/GameplayCanvas/Screens/Pause/Window/SteerBtn/";
    EXPECT_EQ(d("get " + pause + "Wheel/Caption.Text.text"), names[0]);
    EXPECT_EQ(d("get " + pause + "Buttons/Caption.Text.text"), names[1]);
    EXPECT_EQ(d("get " + pause + "Tilt/Caption.Text.text"), names[2]);
    // The comparisons above would also hold if both screens were wrong in the same way; this ties
    // them to the expected text.
    EXPECT_EQ(names[1], "BUTTONS") << "the file's name for the left/right buttons";
}

} // namespace
} // namespace cv::content
