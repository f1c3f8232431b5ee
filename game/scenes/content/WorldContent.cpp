/*
 * Reads a whole town from JSON: its ground, roads, buildings, vehicles, levels and traffic. Read
 * works in an order that later parts rely on: the ground gives the Town bounds that positions are
 * checked against, and the vehicles must be counted before a level can name one by index. The
 * small readers check single values and lists against the limits at the top. Parse then adds the
 * source name and a hash of the text, and hands the finished world to WorldRules::Check last.
 */
#include "game/scenes/content/WorldContent.h"

#include "game/scenes/content/ContentHash.h"
#include "game/scenes/content/JsonCheck.h"
#include "game/scenes/content/WorldGeometry.h"
#include "game/scenes/content/WorldRules.h"

#include <string>

namespace cv::content {

namespace {

// Plausible values. Beyond these a level cannot be finished, or a loop over a length or a count would run
// for ever; each is far from what a town of this game needs.
constexpr float kMaxGroundSide = 1000;   // metres; the navigation mesh covers the whole ground
constexpr float kMaxGroundOffset = 1000; // the ground's centre from the origin
// Heights are limited by this fixed band, not by the ground, which has no say in how high things
// may be.
constexpr float kLowest = -50, kHighest = 500;
constexpr float kVehicleReach = 25; // a vehicle's children (cameras, blast volumes) from its origin
constexpr float kMaxSpotSide = 50;  // trigger volumes of a stage
constexpr float kMaxCarSide = 20;   // traffic cars and their stop zones
constexpr float kMaxSpeed = 40;     // m/s, for anything that walks or drives by itself
constexpr float kMaxLoop = 5000;    // metres of one traffic loop
// Upper limits for the lists of the town, passed to Items so that a longer list is refused before
// its entries are read.
constexpr std::size_t kMaxBoxes = 2000, kMaxTrafficPaths = 32, kMaxLoopPoints = 64, kMaxCarsPerPath = 32;
constexpr const char* kInTown = "inside the town's ground";
constexpr const char* kNearVehicle = "near the vehicle";

// Where the world's things may be: over the ground's footprint, within a band of heights.
struct Town {
    Float3 lo, hi, size;

    static Town Of(const Box& ground) {
        // Only x and z come from the ground. A centre of 10 and a size of 200 on x give -90 to
        // 110. On y the band applies, with a size of 550.
        Town t;
        for (int k : {0, 2}) {
            t.lo[k] = ground.centre[k] - ground.size[k] * 0.5f;
            t.hi[k] = ground.centre[k] + ground.size[k] * 0.5f;
            t.size[k] = ground.size[k];
        }
        t.lo[1] = kLowest;
        t.hi[1] = kHighest;
        t.size[1] = kHighest - kLowest;
        return t;
    }
    Float3 Position(const JsonCheck& j) const { return j.Vec3(lo, hi, kInTown); }
    Box ReadBox(const JsonCheck& j) const {
        // Centre and size are checked apart: the centre must lie in the town and the size may not
        // exceed the town's. A box centred near the edge can therefore reach past it.
        return {Position(j.Field("centre")), j.Field("size").Size3(size, kInTown)};
    }
};

// A point or box in a vehicle's or a car's own frame.
Float3 Local(const JsonCheck& j, float reach) {
    // Each coordinate is limited on its own, so reach describes a cube around the origin and not a
    // sphere.
    return j.Vec3({-reach, -reach, -reach}, {reach, reach, reach}, kNearVehicle);
}
Float3 LocalSize(const JsonCheck& j, float reach) {
    // Here reach limits the full side, not half of it. With a reach of 25, a box centred at 25
    // with a side of 25 extends to 37.5.
    return j.Size3({reach, reach, reach}, kNearVehicle);
}
Box LocalBox(const JsonCheck& j, float reach) {
    return {Local(j.Field("centre"), reach), LocalSize(j.Field("size"), reach)};
}
Float3 Euler(const JsonCheck& j) {
    return j.Vec3({-360, -360, -360}, {360, 360, 360}, "degrees");
}

std::string OptionalString(const JsonCheck& j, std::string_view key) {
    // An absent key and an empty string give the same result, so callers cannot tell them apart.
    return j.Has(key) ? j.Field(key).String() : std::string();
}

// The tag is fixed by where the object stands in the document, so a different one is an error and
// not a choice. The comparison is exact, including case.
void ExpectTag(const JsonCheck& j, std::string_view tag) {
    std::string t = j.String();
    if (t != tag)
        j.Fail("expected the tag \"" + std::string(tag) + "\", found " + JsonCheck::Describe(j.Value()));
}

// Children nest (the audio child holds its sound sources); a few levels are plenty.
constexpr int kMaxChildDepth = 6;

VehicleChild ReadChild(const JsonCheck& j, int depth) {
    // ReadVehicle starts at depth 1, so six levels are read and a seventh fails. The check comes
    // before anything else, which bounds the recursion.
    if (depth > kMaxChildDepth)
        j.Fail("children nested deeper than " + std::to_string(kMaxChildDepth) + " levels");
    j.Object({"name", "tag", "position", "euler", "size", "clip", "loop", "children"});
    VehicleChild c;
    c.name = j.Field("name").Text();
    c.tag = j.Field("tag").String();
    c.position = Local(j.Field("position"), kVehicleReach);
    // The keys asked for with Has are optional, and an absent one leaves the field at the default
    // of VehicleChild. The name, tag and position are required.
    if (j.Has("euler")) c.euler = Euler(j.Field("euler"));
    if (j.Has("size")) c.size = LocalSize(j.Field("size"), kVehicleReach);
    c.clip = OptionalString(j, "clip");
    if (j.Has("loop")) c.loop = j.Field("loop").Bool();
    if (j.Has("children")) {
        for (const auto& item : j.Field("children").Items())
            c.children.push_back(ReadChild(item, depth + 1));
    }
    return c;
}

Vehicle ReadVehicle(const JsonCheck& j) {
    j.Object(
        {"name", "body", "colour", "mass", "wheels", "drive", "agent", "children", "brakeLight", "aimMount"});
    Vehicle v;
    v.name = j.Field("name").Text();
    // The body, wheels, brake light and aim mount must stay within 10 metres of the origin, closer
    // than the 25 allowed for children.
    v.body = LocalBox(j.Field("body").Object({"centre", "size"}), 10);
    v.colour = j.Field("colour").Colour();
    v.mass = j.Field("mass").Number(100, 100000, "kilograms");

    auto wheels = j.Field("wheels");
    wheels.Object({"radius", "width", "suspensionRest", "list"});
    v.wheelRadius = wheels.Field("radius").Number(0.1f, 2, "metres");
    v.wheelWidth = wheels.Field("width").Number(0.05f, 1.5f, "metres");
    v.suspensionRest = wheels.Field("suspensionRest").Number(0.02f, 2, "metres");
    auto list = wheels.Field("list");
    int front = 0;
    // Exactly four wheels are read, in the order of the file.
    for (const auto& w : list.Items(4, 4)) {
        w.Object({"position", "front"});
        Wheel wheel{Local(w.Field("position"), 10), w.Field("front").Bool()};
        front += wheel.front ? 1 : 0;
        v.wheels.push_back(wheel);
    }
    // The count can only be judged after the loop, so the fault is reported on the list and not on
    // a single wheel.
    if (front != 2) list.Fail("expected exactly 2 front (steered) wheels, found " + std::to_string(front));

    auto d = j.Field("drive");
    d.Object(
        {"maxSpeedKmh", "maxSteerDeg", "engineForce", "brakeForce", "suspensionStiffness", "wheelFriction"});
    v.drive.maxSpeedKmh = d.Field("maxSpeedKmh").Number(5, 300);
    v.drive.maxSteerDeg = d.Field("maxSteerDeg").Number(5, 60);
    v.drive.engineForce = d.Field("engineForce").Number(100, 1e6f, "newtons");
    v.drive.brakeForce = d.Field("brakeForce").Number(1, 1e6f, "newtons");
    v.drive.suspensionStiffness = d.Field("suspensionStiffness").Number(1, 1000);
    v.drive.wheelFriction = d.Field("wheelFriction").Number(0.05f, 20);

    auto a = j.Field("agent");
    a.Object({"radius", "speed", "acceleration"});
    // Matched by position as radius, speed, acceleration. All are floats, so a swap would compile
    // unnoticed.
    v.agent = {a.Field("radius").Number(0.1f, 5, "metres"), a.Field("speed").Number(0.1f, kMaxSpeed, "m/s"),
               a.Field("acceleration").Number(0.1f, 200, "m/s²")};

    // A vehicle needs at least one child, and these direct children are level 1 of the depth
    // limit.
    for (const auto& item : j.Field("children").Items(1))
        v.children.push_back(ReadChild(item, 1));

    auto b = j.Field("brakeLight");
    b.Object({"position", "size", "colour"});
    v.brakeLight = {Local(b.Field("position"), 10), LocalSize(b.Field("size"), 10)};
    v.brakeLightColour = b.Field("colour").Colour();

    auto m = j.Field("aimMount");
    m.Object({"position", "euler"});
    v.aimMount = Local(m.Field("position"), 10);
    v.aimEuler = Euler(m.Field("euler"));
    return v;
}

Float3 SpotSize(const JsonCheck& j) {
    return j.Size3({kMaxSpotSide, kMaxSpotSide, kMaxSpotSide}, "metres");
}

// Reads the part that the park and return spots share. It does not check the set of keys, because
// the two differ there, so the caller must call Object first.
TriggerSpot ReadSpot(const JsonCheck& j, std::string_view tag, const Town& town) {
    TriggerSpot s;
    s.position = town.Position(j.Field("position"));
    s.size = SpotSize(j.Field("size"));
    auto t = j.Field("tag");
    ExpectTag(t, tag);
    s.tag = t.String();
    return s;
}

Stage ReadStage(const JsonCheck& j, const Town& town) {
    j.Object({"name", "park", "onFoot", "return"});
    Stage s;
    s.name = j.Field("name").Text();

    auto p = j.Field("park");
    p.Object({"position", "yaw", "size", "tag", "marker"});
    // The cast assigns just the TriggerSpot part of park. Its yaw and marker colour are not part
    // of what ReadSpot returns and are filled in below.
    static_cast<TriggerSpot&>(s.park) = ReadSpot(p, "park", town);
    s.park.yaw = p.Field("yaw").Number(-360, 360);
    auto marker = p.Field("marker");
    marker.Object({"colour"});
    s.park.markerColour = marker.Field("colour").Colour();

    auto f = j.Field("onFoot");
    f.Object({"start", "errand"});
    auto start = f.Field("start");
    start.Object({"position"});
    s.start = town.Position(start.Field("position"));
    auto e = f.Field("errand");
    e.Object({"position", "size", "tag", "place"});
    // The errand is read by hand because its tag may be either of two words, while ReadSpot
    // insists on one.
    s.errand.position = town.Position(e.Field("position"));
    s.errand.size = SpotSize(e.Field("size"));
    s.errand.tag = e.Field("tag").OneOf({"pick", "drop"});
    s.errand.place = e.Field("place").Text();

    auto r = j.Field("return");
    r.Object({"position", "size", "tag"});
    s.returnSpot = ReadSpot(r, "ride", town);
    return s;
}

GangSetup ReadGang(const JsonCheck& j, int level, bool gunfight, const Town& town) {
    j.Object({"zone", "gangsters"});
    GangSetup g;
    auto z = j.Field("zone");
    z.Object({"centre", "size", "tag"});
    g.zone = town.ReadBox(z);
    auto zt = z.Field("tag");
    ExpectTag(zt, "gang");
    g.zoneTag = zt.String();

    auto list = j.Field("gangsters");
    auto items = list.Items();
    // The stricter rule comes first so that a gunfight level gets its own message. A gunfight with
    // 1 gangster fails here, and another level with 3 fails at the next check, while 1 or 2 are
    // fine there.
    if (gunfight && items.size() != 2) {
        list.Fail("expected exactly 2 gangsters in gunfight level " + std::to_string(level) + ", found " +
                  std::to_string(items.size()));
    }
    if (items.empty() || items.size() > 2) {
        list.Fail("expected 1 or 2 gangsters (a level without gangsters has \"gang\": null), found " +
                  std::to_string(items.size()));
    }
    // The tag depends on the place in the list: the first gangster must be "gang" and the second
    // "gang2", so swapping two entries without their tags is an error. The size check above keeps
    // i within this array, and allowing a third gangster would need a third tag.
    static const char* kTags[] = {"gang", "gang2"};
    for (std::size_t i = 0; i < items.size(); ++i) {
        const auto& it = items[i];
        it.Object({"name", "position", "yaw", "tag", "speed", "colour"});
        Gangster m;
        m.name = it.Field("name").Text();
        m.position = town.Position(it.Field("position"));
        m.yaw = it.Field("yaw").Number(-360, 360);
        auto tag = it.Field("tag");
        ExpectTag(tag, kTags[i]);
        m.tag = tag.String();
        m.speed = it.Field("speed").Number(0.1f, kMaxSpeed, "m/s");
        m.colour = it.Field("colour").Colour();
        g.gangsters.push_back(m);
    }
    return g;
}

// Here index serves the messages alone, while vehicleCount bounds the choice of vehicle: with 2
// vehicles, 0 and 1 are accepted.
Level ReadLevel(const JsonCheck& j, int index, const Town& town, int vehicleCount) {
    j.Object({"name", "objective", "traits", "stages", "gang"});
    Level l;
    l.name = j.Field("name").Text();
    l.objective = j.Field("objective").Text();
    auto t = j.Field("traits");
    t.Object({"gunfight", "vehicle", "healthBarHidden", "rateUs"});
    l.gunfight = t.Field("gunfight").Bool();
    l.vehicle = t.Field("vehicle").Int(0, vehicleCount - 1);
    l.healthBarHidden = t.Field("healthBarHidden").Bool();
    l.rateUs = t.Field("rateUs").Bool();
    for (const auto& s : j.Field("stages").Items(2, 4))
        l.stages.push_back(ReadStage(s, town));
    auto g = j.Field("gang");
    // A level without gangsters says so with an explicit null, and l.gang then keeps its default.
    // A gunfight cannot do without them, so null is refused there.
    if (g.IsNull()) {
        if (l.gunfight) {
            g.Fail("expected a gang of 2 gangsters in gunfight level " + std::to_string(index) +
                   ", found null");
        }
    } else {
        l.gang = ReadGang(g, index, l.gunfight, town);
    }
    return l;
}

TrafficPath ReadTraffic(const JsonCheck& j, const Town& town) {
    j.Object({"name", "points", "cars"});
    TrafficPath t;
    t.name = j.Field("name").Text();
    auto points = j.Field("points");
    for (const auto& p : points.Items(3, kMaxLoopPoints))
        t.points.push_back(town.Position(p));
    // The length needs all the points, so it is checked once they are read and before any car is.
    // Up to 64 points can each lie within the town and still add up to too long a loop.
    if (float loop = WorldGeometry::LoopLength(t.points); loop > kMaxLoop) {
        points.Fail("expected a loop of at most " + JsonCheck::Num(kMaxLoop) + " m, found one of " +
                    JsonCheck::Num(loop) + " m");
    }
    for (const auto& c : j.Field("cars").Items(1, kMaxCarsPerPath)) {
        c.Object({"speed", "offset", "size", "colour", "tag", "stopZone"});
        TrafficCar car;
        car.speed = c.Field("speed").Number(0.1f, kMaxSpeed, "m/s");
        // The offset is limited by the longest loop allowed, not by the length of this one.
        car.offset = c.Field("offset").Number(0, kMaxLoop, "metres");
        car.size = LocalSize(c.Field("size"), kMaxCarSide);
        car.colour = c.Field("colour").Colour();
        auto tag = c.Field("tag");
        ExpectTag(tag, "traffic");
        car.tag = tag.String();
        car.stopZone = LocalBox(c.Field("stopZone").Object({"centre", "size"}), kMaxCarSide);
        t.cars.push_back(car);
    }
    return t;
}

WorldContent Read(const JsonCheck& root) {
    root.Object({"format", "ground", "roads", "sidewalks", "buildings", "spawn", "vehicles", "levels",
                 "traffic", "instructions", "timeAllowances"});
    // Only format 1 is accepted. The number is not kept, as the call is made for its check.
    root.Field("format").Int(1, 1);
    WorldContent w;

    auto g = root.Field("ground");
    g.Object({"centre", "size", "colour"});
    const float off = kMaxGroundOffset, side = kMaxGroundSide;
    // The ground's centre may lie up to 1000 metres from the origin on x and z and 50 on y, with
    // sides of up to 1000 and a thickness of up to 50. Its edge can thus be 1500 metres out.
    w.ground = {{g.Field("centre").Vec3({-off, -50, -off}, {off, 50, off}, "metres"),
                 g.Field("size").Size3({side, 50, side}, "metres")},
                g.Field("colour").Colour()};
    // Must follow the ground, as the bounds are copied from its box. Everything below that stands
    // in the town is checked against them.
    const Town town = Town::Of(w.ground.box);

    for (const auto& r : root.Field("roads").Items(1, kMaxBoxes)) {
        r.Object({"centre", "size", "lanes", "marking"});
        w.roads.push_back({town.ReadBox(r), r.Field("lanes").Int(0, 8),
                           r.Field("marking").OneOf({"dashed", "solid", "none"})});
    }
    for (const auto& s : root.Field("sidewalks").Items(1, kMaxBoxes)) {
        s.Object({"centre", "size", "colour"});
        w.sidewalks.push_back({town.ReadBox(s), s.Field("colour").Colour()});
    }
    // A town may have no buildings, whereas it needs at least one road and one sidewalk.
    for (const auto& b : root.Field("buildings").Items(0, kMaxBoxes)) {
        b.Object({"centre", "size", "colour", "name"});
        w.buildings.push_back({town.ReadBox(b), b.Field("colour").Colour(), OptionalString(b, "name")});
    }

    auto sp = root.Field("spawn");
    sp.Object({"position", "yaw"});
    w.spawn = {town.Position(sp.Field("position")), sp.Field("yaw").Number(-360, 360)};

    for (const auto& v : root.Field("vehicles").Items(2, 2))
        w.vehicles.push_back(ReadVehicle(v));

    // The vehicles are complete by now, so their number can bound each level's choice. The
    // position in the list is the level's index, counted from 0.
    auto levels = root.Field("levels").Items(WorldContent::kLevelCount, WorldContent::kLevelCount);
    for (std::size_t i = 0; i < levels.size(); ++i)
        w.levels.push_back(
            ReadLevel(levels[i], static_cast<int>(i), town, static_cast<int>(w.vehicles.size())));

    for (const auto& t : root.Field("traffic").Items(0, kMaxTrafficPaths))
        w.traffic.push_back(ReadTraffic(t, town));

    for (const auto& t : root.Field("instructions").Items(2, 2))
        w.instructions.push_back(t.Text());
    // One allowance more than there are levels is required, each a whole number from 1 to 3600.
    for (const auto& t :
         root.Field("timeAllowances").Items(WorldContent::kLevelCount + 1, WorldContent::kLevelCount + 1)) {
        w.timeAllowances.push_back(t.Int(1, 3600));
    }
    return w;
}

} // namespace

WorldContent WorldContent::Parse(std::string_view text, const std::string& sourceName) {
    nlohmann::json doc = JsonCheck::ParseText(text, sourceName);
    WorldContent w = Read(JsonCheck(doc, sourceName));
    w.sourceName = sourceName;
    // The hash covers the text as it was given, so a change of spacing alone also changes what is
    // hashed.
    w.hash = Fnv1a64(text);
    // Runs after all fields are set, including the source name, so the rules can compare parts of
    // the world that were read separately.
    WorldRules::Check(w);
    return w;
}

WorldContent WorldContent::Load(const std::string& path) {
    return Parse(JsonCheck::ReadFile(path), path);
}

// Returns copies in level order, so entry i belongs to level i and later changes to the levels do
// not reach it.
std::vector<std::string> WorldContent::ObjectiveTexts() const {
    std::vector<std::string> out;
    out.reserve(levels.size());
    for (const auto& l : levels)
        out.push_back(l.objective);
    return out;
}

} // namespace cv::content
