// Broken world files: each fault stops the load with one error naming the file, the JSON pointer and
// what was expected. Every case starts from the real file and breaks one thing.
#include "game/scenes/content/ContentError.h"
#include "game/scenes/content/JsonCheck.h"
#include "game/scenes/content/WorldContent.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <nlohmann/json.hpp>

namespace cv::content {
namespace {

using nlohmann::json;
using Ptr = json::json_pointer;

// The shipped world is read and parsed once, then shared by the cases. It is handed out as const
// because a change made through it would leak into the cases that follow.
const json& RealWorld() {
    static const json doc =
        json::parse(JsonCheck::ReadFile(std::string(CASHVAN_SOURCE_DIR) + "/content/world.json"));
    return doc;
}

// One row of the table: how to spoil a sound world, and the error that this must give.
struct BrokenCase {
    const char* name;
    // Edits the document in place. It runs inside the test on that test's own copy, not while the
    // table is being built.
    std::function<void(json&)> breakIt;
    const char* pointer;
    const char* reason; // a piece of the expected explanation
};

// Helpers that read the real file, so the cases keep working when the city is re-laid.
json At(const json& doc, const char* p) {
    // Returns a copy, so a value taken from the document stays the same while that document is
    // being changed. A path that does not exist throws here, whereas operator[] on a non-const
    // object would quietly add a null member.
    return doc.at(Ptr(p));
}

// The pointer is the place the loader blames, which need not be the place that was changed. Moving
// point 2 of a traffic loop into a building blames point 1, where the bad stretch begins, and
// moving a gang zone over the spawn point blames /spawn/position. Likewise, switching on the
// gunfight trait of a level blames its gang. Indices in the pointers are fixed, so re-ordering the
// shipped levels, vehicles or children means changing them here.
const BrokenCase kCases[] = {
    {"stage without its return spot", [](json& d) { d["levels"][3]["stages"][1].erase("return"); },
     "/levels/3/stages/1/return", "missing required field \"return\""},
    {"position of two numbers",
     [](json& d) {
         // A braced list of numbers becomes a JSON array, here one item short of x, y and z.
         d["spawn"]["position"] = {33, 0};
     },
     "/spawn/position", "expected three numbers [x, y, z], found an array of 2 items"},
    {"position with a string in it",
     [](json& d) { d["levels"][0]["stages"][0]["park"]["position"][1] = "up"; },
     "/levels/0/stages/0/park/position/1", "expected a number, found the string \"up\""},
    {"wrong type for a yaw", [](json& d) { d["levels"][0]["stages"][0]["park"]["yaw"] = "north"; },
     "/levels/0/stages/0/park/yaw", "expected a number"},
    {"five stages",
     [](json& d) {
         // Level 5 ships with the full four stages, so one copy of its first makes five.
         auto& st = d["levels"][5]["stages"];
         st.push_back(st[0]);
     },
     "/levels/5/stages", "expected an array of 2 to 4 items, found 5"},
    {"one stage",
     [](json& d) {
         // Keeps the first stage and drops the rest, one below the minimum of two.
         auto& st = d["levels"][2]["stages"];
         st.erase(st.begin() + 1, st.end());
     },
     "/levels/2/stages", "expected an array of 2 to 4 items, found 1"},
    {"gunfight level with one gangster", [](json& d) { d["levels"][6]["gang"]["gangsters"].erase(1); },
     "/levels/6/gang/gangsters", "expected exactly 2 gangsters in gunfight level 6, found 1"},
    {"gunfight level without a gang", [](json& d) { d["levels"][8]["gang"] = nullptr; }, "/levels/8/gang",
     "expected a gang of 2 gangsters in gunfight level 8"},
    {"level without its traits", [](json& d) { d["levels"][4].erase("traits"); }, "/levels/4/traits",
     "missing required field \"traits\""},
    {"level driving a third vehicle", [](json& d) { d["levels"][4]["traits"]["vehicle"] = 2; },
     "/levels/4/traits/vehicle", "expected a whole number from 0 to 1, found 2"},
    {"gunfight trait as a word", [](json& d) { d["levels"][4]["traits"]["gunfight"] = "yes"; },
     "/levels/4/traits/gunfight", "expected true or false"},
    {"gunfight level whose gang has one gangster",
     [](json& d) { d["levels"][3]["traits"]["gunfight"] = true; }, "/levels/3/gang/gangsters",
     "expected exactly 2 gangsters in gunfight level 3, found 1"},
    {"gunfight level with no gang at all", [](json& d) { d["levels"][2]["traits"]["gunfight"] = true; },
     "/levels/2/gang", "expected a gang of 2 gangsters in gunfight level 2"},
    {"three gangsters",
     [](json& d) {
         // Two copies are added so that the count passes two whether the level ships with one
         // gangster or with a pair.
         auto& g = d["levels"][1]["gang"]["gangsters"];
         g.push_back(g[0]);
         g.push_back(g[0]);
     },
     "/levels/1/gang/gangsters", "expected 1 or 2 gangsters"},
    {"gangster tags swapped",
     [](json& d) {
         // Both tags stay valid words, just in the wrong order. The first gangster has to be the
         // one tagged "gang", so the fault is found at index 0.
         auto& g = d["levels"][9]["gang"]["gangsters"];
         std::swap(g[0]["tag"], g[1]["tag"]);
     },
     "/levels/9/gang/gangsters/0/tag", "expected the tag \"gang\""},
    {"parking spot inside the level's gang zone",
     [](json& d) {
         // Takes x and z from the centre of the zone and puts the spot at height 0, so it lands
         // inside wherever the zone is laid.
         auto c = At(d, "/levels/3/gang/zone/centre");
         d["levels"][3]["stages"][0]["park"]["position"] = {c[0], 0, c[2]};
     },
     "/levels/3/stages/0/park", "lies in the gang zone /levels/3/gang/zone"},
    {"errand spot inside another level's gang zone",
     [](json& d) {
         // Here the zone moves and the spot stays. The size is set as well, so that the result
         // does not hang on the shipped one. The zone belongs to level 1 and the errand to level
         // 0: spots are checked against the zones of other levels too, and the spot gets the
         // blame.
         auto p = At(d, "/levels/0/stages/0/onFoot/errand/position");
         d["levels"][1]["gang"]["zone"]["centre"] = {p[0], 1, p[2]};
         d["levels"][1]["gang"]["zone"]["size"] = {6, 4, 6};
     },
     "/levels/0/stages/0/onFoot/errand", "lies in the gang zone /levels/1/gang/zone"},
    {"spawn point inside a gang zone",
     [](json& d) { d["levels"][1]["gang"]["zone"]["centre"] = At(d, "/spawn/position"); }, "/spawn/position",
     "the spawn point lies in the gang zone /levels/1/gang/zone"},
    {"start point inside a building",
     [](json& d) {
         // The position comes from a building in the file, so the case follows that building if it
         // is moved.
         d["levels"][1]["stages"][0]["onFoot"]["start"]["position"] = At(d, "/buildings/10/centre");
     },
     "/levels/1/stages/0/onFoot/start/position", "inside the building /buildings/10"},
    {"return spot inside a building",
     [](json& d) { d["levels"][7]["stages"][3]["return"]["position"] = At(d, "/buildings/20/centre"); },
     "/levels/7/stages/3/return", "the return spot overlaps the building /buildings/20"},
    {"parking spot off the road",
     [](json& d) { d["levels"][0]["stages"][1]["park"]["position"] = At(d, "/buildings/3/centre"); },
     "/levels/0/stages/1/park/position", "expected the parking spot on a road"},
    {"errand spot on the road",
     [](json& d) {
         // Unlike its neighbours this case uses fixed coordinates, so it relies on a road running
         // through x = 30, z = 0. If the road moves, pick another point on a road.
         d["levels"][2]["stages"][0]["onFoot"]["errand"]["position"] = {30, 0, 0};
     },
     "/levels/2/stages/0/onFoot/errand/position", "expected the errand spot on a sidewalk"},
    {"unknown errand tag", [](json& d) { d["levels"][0]["stages"][0]["onFoot"]["errand"]["tag"] = "take"; },
     "/levels/0/stages/0/onFoot/errand/tag", "expected one of \"pick\", \"drop\""},
    {"return spot tagged like a parking spot",
     [](json& d) { d["levels"][0]["stages"][0]["return"]["tag"] = "park"; }, "/levels/0/stages/0/return/tag",
     "expected the tag \"ride\""},
    {"misspelt field",
     [](json& d) {
         // Leaves two faults in one object, an unknown "postion" and a missing "position". The
         // unknown field has to be the one reported, since it shows the author of the file the
         // actual slip.
         auto& p = d["levels"][0]["stages"][0]["park"];
         p["postion"] = p["position"];
         p.erase("position");
     },
     "/levels/0/stages/0/park/postion", "unknown field \"postion\""},
    {"nine levels", [](json& d) { d["levels"].erase(9); }, "/levels",
     "expected an array of 10 items, found 9"},
    {"one instruction text", [](json& d) { d["instructions"].erase(1); }, "/instructions",
     "expected an array of 2 items, found 1"},
    {"empty objective", [](json& d) { d["levels"][4]["objective"] = ""; }, "/levels/4/objective",
     "expected a non-empty string"},
    {"colour out of range", [](json& d) { d["buildings"][0]["colour"][1] = 1.5; }, "/buildings/0/colour/1",
     "expected a number from 0 to 1"},
    {"vehicle without its side camera anchor",
     [](json& d) {
         // Finds the child by its tag, not its index, and clears just the tag. The child itself
         // stays, so the error must come from the search for "SideCam" and not from a shorter
         // list.
         for (auto& c : d["vehicles"][1]["children"]) {
             if (c["tag"] == "SideCam") c["tag"] = "";
         }
     },
     "/vehicles/1/children", "no child tagged \"SideCam\""},
    {"blast tags without the trailing blank",
     [](json& d) {
         // Respells both blast tags in one pass. The blank at the end of "nuk 01 " is part of the
         // tag, so "nuk 01" without it does not count as a blast child. The second test does not
         // undo the first, because it looks for "nuk 02".
         for (auto& c : d["vehicles"][0]["children"]) {
             if (c["tag"] == "nuk 01 ") c["tag"] = "nuk 01";
             if (c["tag"] == "nuk 02") c["tag"] = "nuk 2";
         }
     },
     "/vehicles/0/children", "no blast child"},
    {"audio child without a second child",
     [](json& d) {
         // Removes the second of the audio child's own children, the one that carries the sound.
         // The child is found by tag here, but the expected pointer has it at index 2.
         auto& ch = d["vehicles"][0]["children"];
         for (auto& c : ch) {
             if (c["tag"] == "audio") c["children"].erase(1);
         }
     },
     "/vehicles/0/children/2/children", "child 1 carries the van's sound"},
    {"three wheels", [](json& d) { d["vehicles"][0]["wheels"]["list"].erase(3); }, "/vehicles/0/wheels/list",
     "expected an array of 4 items, found 3"},
    {"stop zone inside the car's body",
     [](json& d) {
         // The centre is relative to the car, with positive z pointing ahead. One metre ahead
         // still falls within the body.
         d["traffic"][0]["cars"][0]["stopZone"]["centre"] = {0, 0.9, 1.0};
     },
     "/traffic/0/cars/0/stopZone", "the stop zone overlaps the car's body"},
    {"stop zone behind the car",
     [](json& d) {
         // A negative z puts the zone behind the car. It is far enough back to clear the body, so
         // the error is about the side it lies on and not about an overlap.
         d["traffic"][2]["cars"][1]["stopZone"]["centre"] = {0, 0.9, -4.5};
     },
     "/traffic/2/cars/1/stopZone/centre", "expected the stop zone in front of the car"},
    {"traffic lane through a block",
     [](json& d) { d["traffic"][1]["points"][2] = At(d, "/buildings/30/centre"); }, "/traffic/1/points/1",
     "leaves the road"},
    {"traffic car of another tag", [](json& d) { d["traffic"][3]["cars"][0]["tag"] = "Player"; },
     "/traffic/3/cars/0/tag", "expected the tag \"traffic\""},
    {"spawn facing the kerb", [](json& d) { d["spawn"]["yaw"] = 90; }, "/spawn",
     "the road ahead is not clear"},
    {"spawn facing a traffic loop",
     [](json& d) {
         // Just short of the crossing where the inner loop runs along z = -32 .. -28.
         d["spawn"]["position"] = {33, 0, -55};
     },
     "/spawn", "traffic lane"},
    {"time allowance table too short", [](json& d) { d["timeAllowances"].erase(10); }, "/timeAllowances",
     "expected an array of 11 items, found 10"},
    {"time allowance as text", [](json& d) { d["timeAllowances"][2] = "420"; }, "/timeAllowances/2",
     "expected a whole number"},

    // Values of the right type but far from any town: each once hung the start-up, filled the memory or made
    // a level impossible to finish. The error gives the allowed range and the value found.
    {"traffic point far away", [](json& d) { d["traffic"][0]["points"][1][0] = 1e9; },
     "/traffic/0/points/1/0",
     "expected a number from -220 to 220 (inside the town's ground), found 1000000000.0"},
    {"road far longer than the town", [](json& d) { d["roads"][40]["size"][2] = 1e9; }, "/roads/40/size/2",
     "expected a number greater than 0 and at most 440 (inside the town's ground), found 1000000000.0"},
    {"building below the world", [](json& d) { d["buildings"][7]["centre"][1] = -1e6; },
     "/buildings/7/centre/1",
     "expected a number from -50 to 500 (inside the town's ground), found -1000000.0"},
    {"spawn point off the ground", [](json& d) { d["spawn"]["position"][2] = 221; }, "/spawn/position/2",
     "expected a number from -220 to 220 (inside the town's ground), found 221"},
    {"ground kilometres wide", [](json& d) { d["ground"]["size"][0] = 1e5; }, "/ground/size/0",
     "expected a number greater than 0 and at most 1000 (metres), found 100000.0"},
    {"van of almost no mass", [](json& d) { d["vehicles"][0]["mass"] = 1e-40; }, "/vehicles/0/mass",
     "expected a number from 100 to 100000 (kilograms), found 1e-40"},
    {"wheel as large as the town", [](json& d) { d["vehicles"][1]["wheels"]["radius"] = 1e9; },
     "/vehicles/1/wheels/radius", "expected a number from 0.1 to 2 (metres), found 1000000000.0"},
    {"camera anchor far from the van", [](json& d) { d["vehicles"][0]["children"][0]["position"][2] = 500; },
     "/vehicles/0/children/0/position/2", "expected a number from -25 to 25 (near the vehicle), found 500"},
    {"traffic car at a million m/s", [](json& d) { d["traffic"][2]["cars"][0]["speed"] = 1e6; },
     "/traffic/2/cars/0/speed", "expected a number from 0.1 to 40 (m/s), found 1000000.0"},
    {"gangster standing still", [](json& d) { d["levels"][1]["gang"]["gangsters"][0]["speed"] = 0; },
     "/levels/1/gang/gangsters/0/speed", "expected a number from 0.1 to 40 (m/s), found 0"},
    {"level of a year", [](json& d) { d["timeAllowances"][3] = 31536000; }, "/timeAllowances/3",
     "expected a whole number from 1 to 3600, found 31536000"},
    {"traffic loop of 65 points",
     [](json& d) {
         // Fills the loop up to 65 points, one over the limit, however many it ships with.
         auto& pts = d["traffic"][0]["points"];
         while (pts.size() < 65)
             pts.push_back(pts[0]);
     },
     "/traffic/0/points", "expected an array of 3 to 64 items, found 65"},
    {"traffic loop across the town and back sixty times",
     [](json& d) {
         // Uses 64 points, the most allowed, and keeps them at 200 m, inside the 220 m bound, so
         // that neither the count nor the range stops the load first. Each leg crosses 400 m in x
         // and in z, about 565.69 m. With the closing leg back to the first point there are 64
         // legs, about 36203.9 m, which the message cuts to 36203.
         json pts = json::array();
         for (int i = 0; i < 64; ++i)
             pts.push_back(i % 2 ? json{200, 0, 200} : json{-200, 0, -200});
         d["traffic"][0]["points"] = pts;
     },
     "/traffic/0/points", "expected a loop of at most 5000 m, found one of 36203"},
    // A float holds up to about 3.4e38: a larger number is named with that limit, a smaller one is checked
    // against the field's own range.
    {"number beyond a float", [](json& d) { d["buildings"][0]["colour"][0] = 3.5e38; },
     "/buildings/0/colour/0",
     "expected a finite number a float can hold (at most 3.402823e+38 either way), found 3.5e+38"},
    {"large number a float holds", [](json& d) { d["buildings"][0]["colour"][0] = 3.3e38; },
     "/buildings/0/colour/0", "expected a number from 0 to 1, found 3.3e+38"},
};

class WorldContentErrors : public ::testing::TestWithParam<BrokenCase> {};

// Runs one row: copy, spoil, parse, then compare the error. A fault that loads without an error
// fails the test, and so does one blamed on another place.
TEST_P(WorldContentErrors, OneClearError) {
    const BrokenCase& c = GetParam();
    // A full copy, so the damage done by one case does not reach the next.
    json doc = RealWorld();
    c.breakIt(doc);
    try {
        // Turned back into text so that the case passes through the whole reader, as a file would.
        // The name is a label for the error; no such file is opened.
        WorldContent::Parse(doc.dump(1), "broken/world.json");
        FAIL() << c.name << ": loaded without an error";
    } catch (const ContentError& e) {
        EXPECT_EQ(e.File(), "broken/world.json");
        EXPECT_EQ(e.Pointer(), c.pointer) << e.what();
        EXPECT_NE(e.Reason().find(c.reason), std::string::npos) << e.what();
        const std::string what = e.what();
        // Searching backwards from position 0 can match only at the very start, so this checks
        // that the message opens with the file, then the pointer, then the reason.
        EXPECT_EQ(what.rfind("broken/world.json: " + std::string(c.pointer) + ": ", 0), 0u) << what;
    }
}

// Test names may hold only letters, digits and underscores: "traffic car at a million m/s" becomes
// "traffic_car_at_a_million_m_s". Labels must still differ after this change.
INSTANTIATE_TEST_SUITE_P(Table, WorldContentErrors, ::testing::ValuesIn(kCases), [](const auto& info) {
    std::string n;
    for (const char* p = info.param.name; *p; ++p)
        n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return n;
});

TEST(WorldContentSyntax, SyntaxErrorGivesLineAndColumn) {
    // The comma between -0.5 and 0 is left out on the third line. The document cannot be built, so
    // there is no pointer to give and the error has line and column instead.
    const std::string text = "{\n  \"format\": 1,\n  \"ground\": {\"centre\": [0, -0.5 0]}\n}\n";
    try {
        WorldContent::Parse(text, "typo.json");
        FAIL() << "expected a ContentError";
    } catch (const ContentError& e) {
        EXPECT_EQ(e.File(), "typo.json");
        EXPECT_TRUE(e.Pointer().empty());
        EXPECT_NE(std::string(e.what()).find("typo.json: line 3, column"), std::string::npos) << e.what();
    }
}

// The first text is sound JSON of the wrong kind, the second is no JSON at all. Both must end in
// the same type of error, so a caller needs just one catch.
TEST(WorldContentSyntax, TopLevelMustBeAnObject) {
    EXPECT_THROW(WorldContent::Parse("[1, 2, 3]", "list.json"), ContentError);
    EXPECT_THROW(WorldContent::Parse("", "empty.json"), ContentError);
}

} // namespace
} // namespace cv::content
