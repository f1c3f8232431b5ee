/*
 * Checks JsonCheck::ParseText from two sides: the documents it builds and the errors it raises.
 * Good samples go through it and through nlohmann's own parser, and the two results must agree in
 * value and in dumped text. Bad samples must end in a ContentError. Faults found in a value or in
 * the nesting carry a JSON pointer, while syntax faults leave the pointer empty and give line and
 * column instead.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "game/scenes/content/ContentError.h"
#include "game/scenes/content/JsonCheck.h"

namespace cv::content {
namespace {

using nlohmann::json;

std::string Shipped(const std::string& name) {
    std::ifstream in(std::string(CASHVAN_SOURCE_DIR) + "/content/" + name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Nested(3) gives "[[[]]]": the innermost array is empty, so the depth equals the number of
// brackets opened.
std::string Nested(int depth) {
    return std::string(depth, '[') + std::string(depth, ']');
}

// Builds the pointer to the array reached after n steps into first items: Zeros(3) is "/0/0/0".
std::string Zeros(int n) {
    std::string p;
    for (int i = 0; i < n; ++i)
        p += "/0";
    return p;
}

// The reader builds the document itself; it must build the same one as the library's own reader.
TEST(JsonCheckParse, BuildsTheSameDocumentAsTheLibrary) {
    const std::string samples[] = {
        Shipped("world.json"),
        Shipped("settings.json"),
        Shipped("moregames.json"),
        R"({"a": [1, -2, 18446744073709551615, 0.5, "x\u00e9\n", true, null, [], {}],
            "b": {"c": [[1, [2]], {"d": -0.0}]}, "a2": 1e308, "b": 2})",
        "[]",
        "\"only a string\"",
        Nested(JsonCheck::kMaxDepth),
    };
    for (const std::string& text : samples) {
        SCOPED_TRACE(text.substr(0, 40));
        json ours = JsonCheck::ParseText(text, "sample.json");
        json theirs = json::parse(text);
        EXPECT_EQ(ours, theirs);
        EXPECT_EQ(ours.dump(), theirs.dump()); // also the number kinds and the key order
    }
}

TEST(JsonCheckParse, ValueErrorsNameTheFileAndThePointer) {
    // With the limit at 64, the object in the fifth case is level 1 and the array at /a level 2,
    // so the 65th container sits 63 zeros below /a. Without the object it sits 64 zeros below the
    // root. In a pointer, "~" is written ~0 and "/" is written ~1, which turns the key "b~/c" into
    // b~0~1c.
    struct Case {
        std::string text;
        std::string pointer;
        std::string reason;
    } cases[] = {
        {"1e999", "", "1e999 is too large"},
        {R"({"a": [1, 2, -1e400]})", "/a/2", "-1e400 is too large"},
        {R"({"a": [[1], {"b~/c": 1e999}]})", "/a/1/b~0~1c", "too large"},
        {R"({"a": {"b": 1}, "c": [0, 1E+400]})", "/c/1", "too large"},
        // Refused where the first container too many would go.
        {"{\"a\": " + Nested(JsonCheck::kMaxDepth) + "}", "/a" + Zeros(JsonCheck::kMaxDepth - 1),
         "deeper than 64"},
        {Nested(JsonCheck::kMaxDepth + 1), Zeros(JsonCheck::kMaxDepth), "deeper than 64"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        try {
            JsonCheck::ParseText(c.text, "bad.json");
            ADD_FAILURE() << "expected a ContentError";
        } catch (const ContentError& e) {
            EXPECT_EQ(e.File(), "bad.json");
            EXPECT_EQ(e.Pointer(), c.pointer);
            EXPECT_NE(e.Reason().find(c.reason), std::string::npos) << e.Reason();
        }
    }
}

TEST(JsonCheckParse, SyntaxErrorsKeepTheirLineAndColumn) {
    struct Case {
        const char* text;
        const char* where;
    } cases[] = {
        {"{\"a\": 1,\n \"b\": tru}", "line 2, column"},
        {"[1, 2]\n  x", "line 2, column 3"},
        {"", "line 1, column 1"},
        {"{\"a\": \"\xff\"}", "line 1, column"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            JsonCheck::ParseText(c.text, "typo.json");
            ADD_FAILURE() << "expected a ContentError";
        } catch (const ContentError& e) {
            EXPECT_TRUE(e.Pointer().empty());
            EXPECT_NE(std::string(e.what()).find(std::string("typo.json: ") + c.where), std::string::npos)
                << e.what();
            EXPECT_NE(e.Reason().find("not valid JSON (syntax error"), std::string::npos) << e.Reason();
        }
    }
}

} // namespace
} // namespace cv::content
