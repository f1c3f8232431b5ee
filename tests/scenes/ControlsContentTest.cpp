// The list of keys and gamepad buttons: the shipped file, and the faults an edit could make in it.
#include "game/scenes/content/ControlsContent.h"
#include "game/scenes/content/ContentError.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

namespace cv::content {
namespace {

using nlohmann::json;

// Checks that the shipped list of keys and gamepad buttons holds the entries players depend on,
// and that a damaged copy is refused with the file, the row and the reason. Each damaged copy is
// made in memory by patching the file's JSON, then goes through ControlsContent::Parse as text.
const std::string kShipped = std::string(CASHVAN_SOURCE_DIR) + "/content/controls.json";

// An unreadable file leaves the text empty, which makes json::parse throw instead of returning an
// empty list.
json Shipped() {
    std::ifstream in(kShipped);
    std::stringstream text;
    text << in.rdbuf();
    return json::parse(text.str());
}

TEST(ControlsContent, ShippedFileNamesTheHelpKeyAndThePadsConfirmButton) {
    const ControlsContent c = ControlsContent::Load(kShipped);
    // Compares the whole name, so "F1" would not pass for "F11"; the position in the list does not
    // matter.
    auto has = [](const std::vector<ControlRow>& rows, const std::string& press) {
        for (const ControlRow& r : rows)
            if (r.press == press) return true;
        return false;
    };
    EXPECT_TRUE(has(c.keys, "H"));
    EXPECT_TRUE(has(c.keys, "F11"));
    EXPECT_TRUE(has(c.gamepad, "A"));
}

TEST(ControlsContent, BrokenFilesNameTheRowAndTheFault) {
    struct Case {
        const char* name;
        json patch; // a JSON patch applied to the shipped file
        const char* pointer;
        const char* reason;
    };
    // Each of the thirteen rows is valid by itself, so only their number can be refused.
    json thirteen = json::array();
    for (int i = 0; i < 13; ++i)
        thirteen.push_back({{"press", "K"}, {"does", "something"}});
    // One over the limit: 49 characters against the 48 in the message.
    const std::string longDoes(ControlsContent::kMaxDoes + 1, 'x');
    // The patches reach rows by index, so the shipped file needs at least three rows under keys
    // and two under gamepad for them to apply.
    const Case cases[] = {
        {"missing list", json::array({{{"op", "remove"}, {"path", "/gamepad"}}}), "/gamepad",
         "missing required field"},
        {"empty list", json::array({{{"op", "replace"}, {"path", "/keys"}, {"value", json::array()}}}),
         "/keys", "found 0"},
        {"too many rows", json::array({{{"op", "replace"}, {"path", "/keys"}, {"value", thirteen}}}), "/keys",
         "found 13"},
        {"row without its action", json::array({{{"op", "remove"}, {"path", "/keys/2/does"}}}),
         "/keys/2/does", "missing required field"},
        {"misspelt field", json::array({{{"op", "add"}, {"path", "/gamepad/0/dose"}, {"value", "x"}}}),
         "/gamepad/0/dose", "unknown field"},
        {"empty key name", json::array({{{"op", "replace"}, {"path", "/keys/0/press"}, {"value", ""}}}),
         "/keys/0/press", "non-empty"},
        {"too long", json::array({{{"op", "replace"}, {"path", "/gamepad/1/does"}, {"value", longDoes}}}),
         "/gamepad/1/does", "at most 48 characters"},
        {"other format", json::array({{{"op", "replace"}, {"path", "/format"}, {"value", 2}}}), "/format",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            // A patch that does not apply throws the JSON library's own exception, which the
            // handler below does not catch, so it fails the test.
            ControlsContent::Parse(Shipped().patch(c.patch).dump(), "controls.json");
            ADD_FAILURE() << "loaded";
        } catch (const ContentError& e) {
            EXPECT_EQ(e.File(), "controls.json");
            // The pointer must match exactly, down to the row number, while the reason only has to
            // contain the expected words.
            EXPECT_EQ(e.Pointer(), c.pointer) << e.what();
            EXPECT_NE(e.Reason().find(c.reason), std::string::npos) << e.what();
        }
    }
}

} // namespace
} // namespace cv::content
