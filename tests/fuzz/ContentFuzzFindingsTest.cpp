// Inputs the content fuzzers found that stopped a loader with something other than its ContentError.
// A loader must turn any text into validated content or one ContentError naming the file at fault.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "game/scenes/content/ContentError.h"
#include "game/scenes/content/MoreGamesContent.h"
#include "game/scenes/content/SettingsContent.h"
#include "game/scenes/content/WorldContent.h"

namespace cv::content {
namespace {

std::string Shipped(const std::string& name) {
    std::ifstream in(std::string(CASHVAN_SOURCE_DIR) + "/content/" + name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The file a load blamed with its ContentError; anything else it did, in words.
std::string BlamedFile(const std::function<void()>& load) {
    try {
        load();
    } catch (const ContentError& e) {
        return e.File();
    } catch (const std::exception& e) {
        return std::string("not a ContentError: ") + e.what();
    }
    return "the load succeeded";
}

// nlohmann's parser reports a number beyond double's range (1e999) as out_of_range, not as a parse error.
TEST(ContentFuzzFindings, NumberOutOfRangeIsAContentError) {
    const std::string settings = Shipped("settings.json");
    struct Case {
        const char* what;
        std::function<void()> load;
        const char* file;
    } cases[] = {
        {"world, whole file", [] { WorldContent::Parse("1e999", "world.json"); }, "world.json"},
        {"world, in a field", [] { WorldContent::Parse(R"({"ground": {"box": [-1e400]}})", "world.json"); },
         "world.json"},
        {"settings defaults", [] { SettingsContent::Parse(R"({"ads": 1e999})", "settings.json"); },
         "settings.json"},
        {"settings override",
         [&] {
             SettingsContent::Parse(settings, "settings.json",
                                    std::string_view(R"({"ads": {"simulator": {"startLatency": 1e999}}})"),
                                    "user.json");
         },
         "user.json"},
        {"more games", [] { MoreGamesContent::Parse(R"({"changeTime": 1e999})", "moregames.json"); },
         "moregames.json"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(BlamedFile(c.load), c.file);
    }
}

// Merging an override copies its values with nlohmann's recursive copy: a deep enough override
// ({"ads": {"a": {"a": ...}}}) overflowed the stack.
TEST(ContentFuzzFindings, DeeplyNestedOverrideIsAContentError) {
    const int depth = 100000;
    std::string user = R"({"ads": )";
    for (int i = 0; i < depth; ++i)
        user += R"({"a": )";
    user += "1" + std::string(depth + 1, '}');
    EXPECT_EQ(BlamedFile([&] {
                  SettingsContent::Parse(Shipped("settings.json"), "settings.json", std::string_view(user),
                                         "user.json");
              }),
              "user.json");
}

// The world fuzzer reported a traffic point at 1e9 as a timeout (the rules stepped along the lane with a
// float that stopped advancing), and a road 1e9 long loaded and then made the window allocate until it
// died. Both inputs stay in the fuzz corpus; each is refused at the value, with its range.
TEST(ContentFuzzFindings, FarAwayValuesAreRefusedWhereTheyStand) {
    const std::string dir = std::string(CASHVAN_SOURCE_DIR) + "/fuzz/corpus/world/";
    struct Case {
        const char* file;
        const char* pointer;
    } cases[] = {{"far-traffic-point.json", "/traffic/0/points/1/0"},
                 {"very-long-road.json", "/roads/40/size/2"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        try {
            WorldContent::Load(dir + c.file);
            ADD_FAILURE() << "loaded";
        } catch (const ContentError& e) {
            EXPECT_EQ(e.File(), dir + c.file);
            EXPECT_EQ(e.Pointer(), c.pointer);
            EXPECT_NE(e.Reason().find("found 1000000000.0"), std::string::npos) << e.what();
        }
    }
}

} // namespace
} // namespace cv::content
