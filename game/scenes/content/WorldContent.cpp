#include "game/scenes/content/WorldContent.h"

#include "game/scenes/content/ContentHash.h"
#include "game/scenes/content/JsonCheck.h"
#include "game/scenes/content/WorldRules.h"

#include <string>

namespace cv::content {

namespace {

Box ReadBox(const JsonCheck& j) {
    return {j.Field("centre").Vec3(), j.Field("size").Size3()};
}

std::string OptionalString(const JsonCheck& j, std::string_view key) {
    return j.Has(key) ? j.Field(key).String() : std::string();
}

void ExpectTag(const JsonCheck& j, std::string_view tag) {
    std::string t = j.String();
    if (t != tag)
        j.Fail("expected the tag \"" + std::string(tag) + "\", found " + JsonCheck::Describe(j.Value()));
}

// Children nest (the audio child holds its sound sources); a few levels are plenty.
constexpr int kMaxChildDepth = 6;

VehicleChild ReadChild(const JsonCheck& j, int depth) {
    if (depth > kMaxChildDepth)
        j.Fail("children nested deeper than " + std::to_string(kMaxChildDepth) + " levels");
    j.Object({"name", "tag", "position", "euler", "size", "clip", "loop", "children"});
    VehicleChild c;
    c.name = j.Field("name").Text();
    c.tag = j.Field("tag").String();
    c.position = j.Field("position").Vec3();
    if (j.Has("euler")) c.euler = j.Field("euler").Vec3();
    if (j.Has("size")) c.size = j.Field("size").Size3();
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
    v.body = ReadBox(j.Field("body").Object({"centre", "size"}));
    v.colour = j.Field("colour").Colour();
    v.mass = j.Field("mass").Positive();

    auto wheels = j.Field("wheels");
    wheels.Object({"radius", "width", "suspensionRest", "list"});
    v.wheelRadius = wheels.Field("radius").Positive();
    v.wheelWidth = wheels.Field("width").Positive();
    v.suspensionRest = wheels.Field("suspensionRest").Positive();
    auto list = wheels.Field("list");
    int front = 0;
    for (const auto& w : list.Items(4, 4)) {
        w.Object({"position", "front"});
        Wheel wheel{w.Field("position").Vec3(), w.Field("front").Bool()};
        front += wheel.front ? 1 : 0;
        v.wheels.push_back(wheel);
    }
    if (front != 2) list.Fail("expected exactly 2 front (steered) wheels, found " + std::to_string(front));

    auto d = j.Field("drive");
    d.Object(
        {"maxSpeedKmh", "maxSteerDeg", "engineForce", "brakeForce", "suspensionStiffness", "wheelFriction"});
    v.drive.maxSpeedKmh = d.Field("maxSpeedKmh").Number(5, 300);
    v.drive.maxSteerDeg = d.Field("maxSteerDeg").Number(5, 60);
    v.drive.engineForce = d.Field("engineForce").Positive();
    v.drive.brakeForce = d.Field("brakeForce").Positive();
    v.drive.suspensionStiffness = d.Field("suspensionStiffness").Positive();
    v.drive.wheelFriction = d.Field("wheelFriction").Positive();

    auto a = j.Field("agent");
    a.Object({"radius", "speed", "acceleration"});
    v.agent = {a.Field("radius").Positive(), a.Field("speed").Positive(), a.Field("acceleration").Positive()};

    for (const auto& item : j.Field("children").Items(1))
        v.children.push_back(ReadChild(item, 1));

    auto b = j.Field("brakeLight");
    b.Object({"position", "size", "colour"});
    v.brakeLight = {b.Field("position").Vec3(), b.Field("size").Size3()};
    v.brakeLightColour = b.Field("colour").Colour();

    auto m = j.Field("aimMount");
    m.Object({"position", "euler"});
    v.aimMount = m.Field("position").Vec3();
    v.aimEuler = m.Field("euler").Vec3();
    return v;
}

TriggerSpot ReadSpot(const JsonCheck& j, std::string_view tag) {
    TriggerSpot s;
    s.position = j.Field("position").Vec3();
    s.size = j.Field("size").Size3();
    auto t = j.Field("tag");
    ExpectTag(t, tag);
    s.tag = t.String();
    return s;
}

Stage ReadStage(const JsonCheck& j) {
    j.Object({"name", "park", "onFoot", "return"});
    Stage s;
    s.name = j.Field("name").Text();

    auto p = j.Field("park");
    p.Object({"position", "yaw", "size", "tag", "marker"});
    static_cast<TriggerSpot&>(s.park) = ReadSpot(p, "park");
    s.park.yaw = p.Field("yaw").Number(-360, 360);
    auto marker = p.Field("marker");
    marker.Object({"colour"});
    s.park.markerColour = marker.Field("colour").Colour();

    auto f = j.Field("onFoot");
    f.Object({"start", "errand"});
    auto start = f.Field("start");
    start.Object({"position"});
    s.start = start.Field("position").Vec3();
    auto e = f.Field("errand");
    e.Object({"position", "size", "tag", "place"});
    s.errand.position = e.Field("position").Vec3();
    s.errand.size = e.Field("size").Size3();
    s.errand.tag = e.Field("tag").OneOf({"pick", "drop"});
    s.errand.place = e.Field("place").Text();

    auto r = j.Field("return");
    r.Object({"position", "size", "tag"});
    s.returnSpot = ReadSpot(r, "ride");
    return s;
}

GangSetup ReadGang(const JsonCheck& j, int level) {
    j.Object({"zone", "gangsters"});
    GangSetup g;
    auto z = j.Field("zone");
    z.Object({"centre", "size", "tag"});
    g.zone = ReadBox(z);
    auto zt = z.Field("tag");
    ExpectTag(zt, "gang");
    g.zoneTag = zt.String();

    auto list = j.Field("gangsters");
    auto items = list.Items();
    if (WorldContent::IsGunfightLevel(level) && items.size() != 2) {
        list.Fail("expected exactly 2 gangsters in gunfight level " + std::to_string(level) + ", found " +
                  std::to_string(items.size()));
    }
    if (items.empty() || items.size() > 2) {
        list.Fail("expected 1 or 2 gangsters (a level without gangsters has \"gang\": null), found " +
                  std::to_string(items.size()));
    }
    static const char* kTags[] = {"gang", "gang2"};
    for (std::size_t i = 0; i < items.size(); ++i) {
        const auto& it = items[i];
        it.Object({"name", "position", "yaw", "tag", "speed", "colour"});
        Gangster m;
        m.name = it.Field("name").Text();
        m.position = it.Field("position").Vec3();
        m.yaw = it.Field("yaw").Number(-360, 360);
        auto tag = it.Field("tag");
        ExpectTag(tag, kTags[i]);
        m.tag = tag.String();
        m.speed = it.Field("speed").Positive();
        m.colour = it.Field("colour").Colour();
        g.gangsters.push_back(m);
    }
    return g;
}

Level ReadLevel(const JsonCheck& j, int index) {
    j.Object({"name", "objective", "stages", "gang"});
    Level l;
    l.name = j.Field("name").Text();
    l.objective = j.Field("objective").Text();
    for (const auto& s : j.Field("stages").Items(2, 4))
        l.stages.push_back(ReadStage(s));
    auto g = j.Field("gang");
    if (g.IsNull()) {
        if (WorldContent::IsGunfightLevel(index)) {
            g.Fail("expected a gang of 2 gangsters in gunfight level " + std::to_string(index) +
                   ", found null");
        }
    } else {
        l.gang = ReadGang(g, index);
    }
    return l;
}

TrafficPath ReadTraffic(const JsonCheck& j) {
    j.Object({"name", "points", "cars"});
    TrafficPath t;
    t.name = j.Field("name").Text();
    for (const auto& p : j.Field("points").Items(3))
        t.points.push_back(p.Vec3());
    for (const auto& c : j.Field("cars").Items(1)) {
        c.Object({"speed", "offset", "size", "colour", "tag", "stopZone"});
        TrafficCar car;
        car.speed = c.Field("speed").Positive();
        car.offset = c.Field("offset").NonNegative();
        car.size = c.Field("size").Size3();
        car.colour = c.Field("colour").Colour();
        auto tag = c.Field("tag");
        ExpectTag(tag, "traffic");
        car.tag = tag.String();
        car.stopZone = ReadBox(c.Field("stopZone").Object({"centre", "size"}));
        t.cars.push_back(car);
    }
    return t;
}

WorldContent Read(const JsonCheck& root) {
    root.Object({"format", "ground", "roads", "sidewalks", "buildings", "spawn", "vehicles", "levels",
                 "traffic", "instructions", "timeAllowances"});
    root.Field("format").Int(1, 1);
    WorldContent w;

    auto g = root.Field("ground");
    g.Object({"centre", "size", "colour"});
    w.ground = {ReadBox(g), g.Field("colour").Colour()};

    for (const auto& r : root.Field("roads").Items(1)) {
        r.Object({"centre", "size", "lanes", "marking"});
        w.roads.push_back(
            {ReadBox(r), r.Field("lanes").Int(0, 8), r.Field("marking").OneOf({"dashed", "solid", "none"})});
    }
    for (const auto& s : root.Field("sidewalks").Items(1)) {
        s.Object({"centre", "size", "colour"});
        w.sidewalks.push_back({ReadBox(s), s.Field("colour").Colour()});
    }
    for (const auto& b : root.Field("buildings").Items()) {
        b.Object({"centre", "size", "colour", "name"});
        w.buildings.push_back({ReadBox(b), b.Field("colour").Colour(), OptionalString(b, "name")});
    }

    auto sp = root.Field("spawn");
    sp.Object({"position", "yaw"});
    w.spawn = {sp.Field("position").Vec3(), sp.Field("yaw").Number(-360, 360)};

    for (const auto& v : root.Field("vehicles").Items(2, 2))
        w.vehicles.push_back(ReadVehicle(v));

    auto levels = root.Field("levels").Items(WorldContent::kLevelCount, WorldContent::kLevelCount);
    for (std::size_t i = 0; i < levels.size(); ++i)
        w.levels.push_back(ReadLevel(levels[i], static_cast<int>(i)));

    for (const auto& t : root.Field("traffic").Items())
        w.traffic.push_back(ReadTraffic(t));

    for (const auto& t : root.Field("instructions").Items(2, 2))
        w.instructions.push_back(t.Text());
    for (const auto& t :
         root.Field("timeAllowances").Items(WorldContent::kLevelCount + 1, WorldContent::kLevelCount + 1)) {
        w.timeAllowances.push_back(t.Int(1, 24 * 3600));
    }
    return w;
}

} // namespace

WorldContent WorldContent::Parse(std::string_view text, const std::string& sourceName) {
    nlohmann::json doc = JsonCheck::ParseText(text, sourceName);
    WorldContent w = Read(JsonCheck(doc, sourceName));
    w.sourceName = sourceName;
    w.hash = Fnv1a64(text);
    WorldRules::Check(w);
    return w;
}

WorldContent WorldContent::Load(const std::string& path) {
    return Parse(JsonCheck::ReadFile(path), path);
}

std::vector<std::string> WorldContent::ObjectiveTexts() const {
    std::vector<std::string> out;
    out.reserve(levels.size());
    for (const auto& l : levels)
        out.push_back(l.objective);
    return out;
}

} // namespace cv::content
