/*
 * Checks a world's placement rules one group at a time and throws a ContentError at the first
 * broken one, naming the place in the content by a slash-separated path. Check makes one Checker
 * that only reads the world; its lookups return an index or -1, which the failure messages turn
 * into a path. The groups do not depend on each other, so their order only decides which error is
 * reported first. The spawn straight and the traffic lanes are tested at sample points a fixed
 * step apart.
 */
#include "game/scenes/content/WorldRules.h"

#include "game/scenes/content/ContentError.h"
#include "game/scenes/content/WorldGeometry.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>

namespace cv::content {

namespace {

using G = WorldGeometry;

// Whole steps of `step` metres in `length`, counted with an integer: a float counter stops advancing on a
// long enough length. The loader keeps lengths to the town's size; the cap only keeps the count defined.
int Steps(float length, float step) {
    // A remainder shorter than one step is dropped: 10.3 m in steps of 1 m gives 10. Callers loop
    // up to and including the count, so they take one sample more than this. Zero, negative and
    // NaN lengths give 0, which still means one sample at the start.
    const double n = std::floor(double(length) / step);
    return n > 0 ? static_cast<int>(std::min(n, double(1 << 24))) : 0;
}

std::string Num(float v) {
    std::ostringstream s;
    // Rounds to two decimals for messages, and the stream drops trailing zeros, so 2.504 prints as
    // 2.5.
    s << std::round(v * 100) / 100;
    return s.str();
}

class Checker {
  public:
    // Only a reference is kept, so the world must outlive the checker.
    explicit Checker(const WorldContent& w) : w_(w) {}

    // Because this never returns, code after a failed test can rely on the rule it tested, such as
    // a valid index or a length above zero.
    [[noreturn]] void Fail(const std::string& pointer, const std::string& reason) const {
        throw ContentError(w_.sourceName, pointer, reason);
    }

    bool OnRoad(float x, float z) const {
        for (const auto& r : w_.roads) {
            if (G::ContainsXZ(r.box, x, z)) return true;
        }
        return false;
    }

    bool OnPavement(float x, float z) const {
        for (const auto& s : w_.sidewalks) {
            if (G::ContainsXZ(s.box, x, z)) return true;
        }
        return false;
    }

    // Index of the first building the box overlaps, or -1.
    int BuildingOverlapping(const Box& b) const {
        // The test ignores height, so a building blocks the box even if one stands above the
        // other.
        for (std::size_t i = 0; i < w_.buildings.size(); ++i) {
            if (G::OverlapXZ(w_.buildings[i].box, b)) return static_cast<int>(i);
        }
        return -1;
    }

    int BuildingAt(Float3 p) const {
        for (std::size_t i = 0; i < w_.buildings.size(); ++i) {
            if (G::ContainsXZ(w_.buildings[i].box, p[0], p[2])) return static_cast<int>(i);
        }
        return -1;
    }

    // Level index of the first gang zone the box overlaps, or -1.
    int ZoneOverlapping(const Box& b) const {
        // The zones of all levels are searched, not only that of the level being checked, so a
        // stage can be rejected for another level's zone. Unlike the building lookups, height
        // counts here.
        for (std::size_t i = 0; i < w_.levels.size(); ++i) {
            if (w_.levels[i].gang && G::Overlap(w_.levels[i].gang->zone, b)) return static_cast<int>(i);
        }
        return -1;
    }

    int ZoneAt(Float3 p) const {
        for (std::size_t i = 0; i < w_.levels.size(); ++i) {
            // Height counts here too, so the caller's y must lie within the zone's vertical span
            // for a hit.
            if (w_.levels[i].gang && G::Contains(w_.levels[i].gang->zone, p)) return static_cast<int>(i);
        }
        return -1;
    }

    static std::string ZonePtr(int level) { return "/levels/" + std::to_string(level) + "/gang/zone"; }
    static std::string BuildingPtr(int i) { return "/buildings/" + std::to_string(i); }

    void CheckGround() const {
        const Box& g = w_.ground.box;
        // The top is the centre plus half the height: a centre at y = -0.5 with a height of 1
        // gives 0. Up to 5 cm either way is accepted.
        if (std::fabs(g.centre[1] + g.size[1] * 0.5f) > 0.05f) {
            Fail("/ground",
                 "expected the ground's top at y = 0, found y = " + Num(g.centre[1] + g.size[1] * 0.5f));
        }
    }

    void CheckSpawn() const {
        const Float3 p = w_.spawn.position;
        if (!OnRoad(p[0], p[2])) Fail("/spawn/position", "expected the spawn point on a road");
        if (int z = ZoneAt(p); z >= 0)
            Fail("/spawn/position", "the spawn point lies in the gang zone " + ZonePtr(z));
        Float3 f = G::Forward(w_.spawn.yaw), r = G::Right(w_.spawn.yaw);
        // 25 m in steps of 0.5 m gives 51 distances, each tested on the centre line and at both
        // edges of the corridor.
        for (int step = 0, n = Steps(WorldRules::kSpawnStraight, 0.5f); step <= n; ++step) {
            const float d = step * 0.5f;
            for (float side : {-WorldRules::kSpawnHalfWidth, 0.0f, WorldRules::kSpawnHalfWidth}) {
                // The samples use a fixed height of 0.5 m instead of the spawn point's own y,
                // because ZoneAt compares heights as well.
                Float3 q{p[0] + f[0] * d + r[0] * side, 0.5f, p[2] + f[2] * d + r[2] * side};
                std::string at = " " + Num(d) + " m ahead of the spawn point";
                if (!OnRoad(q[0], q[2])) Fail("/spawn", "the road ahead is not clear: off the road" + at);
                if (int b = BuildingAt(q); b >= 0)
                    Fail("/spawn", "the road ahead is not clear: " + BuildingPtr(b) + at);
                if (int z = ZoneAt(q); z >= 0)
                    Fail("/spawn", "the road ahead is not clear: gang zone " + ZonePtr(z) + at);
            }
        }
        // No traffic lane may run through the straight, or a car could stop in the van's way at the start.
        for (std::size_t t = 0; t < w_.traffic.size(); ++t) {
            const auto& pts = w_.traffic[t].points;
            for (std::size_t i = 0; i < pts.size(); ++i) {
                Float3 a = pts[i], b = pts[(i + 1) % pts.size()];
                float len = G::DistanceXZ(a, b);
                for (int step = 0, n = Steps(len, 0.5f); step <= n; ++step) {
                    // The guard avoids 0 / 0 when two loop points coincide; CheckTraffic, which
                    // rejects such points, runs only after this.
                    float k = len > 0 ? step * 0.5f / len : 0;
                    float dx = a[0] + (b[0] - a[0]) * k - p[0], dz = a[2] + (b[2] - a[2]) * k - p[2];
                    // Projects the lane sample onto the spawn's own axes. With the spawn at the
                    // origin and yaw 90, a lane point at x = 10, z = 2 lies 10 m along and -2 m
                    // across, so it counts as blocking.
                    float along = dx * f[0] + dz * f[2], across = dx * r[0] + dz * r[2];
                    // The band starts 3 m behind the spawn point and is wider than the corridor
                    // checked above, since the lane is a bare line that says nothing of a car's
                    // width.
                    if (along >= -3 && along <= WorldRules::kSpawnStraight && std::fabs(across) <= 3) {
                        Fail("/spawn", "the road ahead is not clear: traffic lane /traffic/" +
                                           std::to_string(t) + " runs through it");
                    }
                }
            }
        }
    }

    // With a box, its whole footprint must be clear of buildings and the box clear of gang zones;
    // with null, only the point itself is tested. The pavement test uses the point in both cases,
    // so a box may reach past the pavement's edge.
    void CheckPavementSpot(const std::string& ptr, Float3 p, const Box* box, const char* what) const {
        if (!OnPavement(p[0], p[2]))
            Fail(ptr + "/position", std::string("expected the ") + what + " on a sidewalk or pavement");
        if (box) {
            if (int b = BuildingOverlapping(*box); b >= 0)
                Fail(ptr, std::string("the ") + what + " overlaps the building " + BuildingPtr(b));
            if (int z = ZoneOverlapping(*box); z >= 0)
                Fail(ptr, std::string("the ") + what + " lies in the gang zone " + ZonePtr(z));
        } else {
            if (int b = BuildingAt(p); b >= 0)
                Fail(ptr + "/position",
                     std::string("the ") + what + " is inside the building " + BuildingPtr(b));
            if (int z = ZoneAt(p); z >= 0)
                Fail(ptr + "/position", std::string("the ") + what + " lies in the gang zone " + ZonePtr(z));
        }
    }

    void CheckLevels() const {
        for (std::size_t l = 0; l < w_.levels.size(); ++l) {
            const Level& level = w_.levels[l];
            const std::string lp = "/levels/" + std::to_string(l);
            for (std::size_t s = 0; s < level.stages.size(); ++s) {
                const Stage& st = level.stages[s];
                const std::string sp = lp + "/stages/" + std::to_string(s);
                // This is the hull of the turned spot, so at a slanted yaw it may touch a building
                // that the spot itself would clear.
                const Box park = G::ParkingBox(st.park);
                // Only the spot's centre has to be on a road; its box may extend beyond it.
                if (!OnRoad(st.park.position[0], st.park.position[2])) {
                    Fail(sp + "/park/position", "expected the parking spot on a road");
                }
                if (int b = BuildingOverlapping(park); b >= 0)
                    Fail(sp + "/park", "the parking spot overlaps the building " + BuildingPtr(b));
                if (int z = ZoneOverlapping(park); z >= 0)
                    Fail(sp + "/park", "the parking spot lies in the gang zone " + ZonePtr(z));

                // The start point has no volume, so null selects the point tests. The path says
                // onFoot although Stage holds the start and the errand directly.
                CheckPavementSpot(sp + "/onFoot/start", st.start, nullptr, "start point");
                const Box errand = G::TriggerBox(st.errand);
                CheckPavementSpot(sp + "/onFoot/errand", st.errand.position, &errand, "errand spot");
                const Box ret = G::TriggerBox(st.returnSpot);
                CheckPavementSpot(sp + "/return", st.returnSpot.position, &ret, "return spot");
            }
            // A level without a gang has nothing more to check, but its stages have been checked
            // by now.
            if (!level.gang) continue;
            const Box& zone = level.gang->zone;
            // Only the centre is tested, so the zone may spread over the pavement.
            if (!OnRoad(zone.centre[0], zone.centre[2]))
                Fail(lp + "/gang/zone/centre", "expected the gang zone on a road");
            for (std::size_t g = 0; g < level.gang->gangsters.size(); ++g) {
                Float3 p = level.gang->gangsters[g].position;
                std::string gp = lp + "/gang/gangsters/" + std::to_string(g) + "/position";
                if (int b = BuildingAt(p); b >= 0)
                    Fail(gp, "the gangster starts inside the building " + BuildingPtr(b));
                // Gangsters are not tied to road, pavement or zone; they only have to start over
                // the ground box and outside buildings.
                if (!G::ContainsXZ(w_.ground.box, p[0], p[2])) Fail(gp, "the gangster starts off the ground");
            }
        }
    }

    void CheckTraffic() const {
        for (std::size_t t = 0; t < w_.traffic.size(); ++t) {
            const TrafficPath& path = w_.traffic[t];
            const std::string tp = "/traffic/" + std::to_string(t);
            for (std::size_t i = 0; i < path.points.size(); ++i) {
                Float3 a = path.points[i], b = path.points[(i + 1) % path.points.size()];
                float len = G::DistanceXZ(a, b);
                // This also keeps the division by len below away from zero, so it has to come
                // first.
                if (len < 0.5f)
                    Fail(tp + "/points/" + std::to_string(i), "two loop points less than 0.5 m apart");
                // Samples lie at whole metres from the first point. On a leg of 10.3 m the last
                // one is at 10 m; the end point is tested as the start of the next leg.
                for (int s = 0, n = Steps(len, 1.0f); s <= n; ++s) {
                    float k = float(s) / len;
                    if (!OnRoad(a[0] + (b[0] - a[0]) * k, a[2] + (b[2] - a[2]) * k)) {
                        Fail(tp + "/points/" + std::to_string(i),
                             "the lane from this point to the next leaves the road " + std::to_string(s) +
                                 " m along");
                    }
                }
            }
            const float loop = G::LoopLength(path.points);
            for (std::size_t c = 0; c < path.cars.size(); ++c) {
                const TrafficCar& car = path.cars[c];
                const std::string cp = tp + "/cars/" + std::to_string(c);
                // An offset equal to the loop's length would be the first point again, so on a
                // loop of 200 m 199.9 passes and 200 fails.
                if (car.offset >= loop) {
                    Fail(cp + "/offset", "expected an offset below the loop's length of " + Num(loop) +
                                             " m, found " + Num(car.offset));
                }
                // Rebuilt in the car's local frame, the one the stop zone uses, so the car's place
                // on the loop does not matter.
                const Box body{{0, car.size[1] * 0.5f, 0}, car.size};
                if (G::Overlap(body, car.stopZone))
                    Fail(cp + "/stopZone", "the stop zone overlaps the car's body");
                // The overlap test alone would accept a zone beside or behind the car. For a car 4
                // m long the zone's centre must lie beyond z = 2.
                if (car.stopZone.centre[2] <= car.size[2] * 0.5f) {
                    Fail(cp + "/stopZone/centre",
                         "expected the stop zone in front of the car (centre z beyond " +
                             Num(car.size[2] * 0.5f) + "), found z = " + Num(car.stopZone.centre[2]));
                }
            }
        }
    }

    void CheckVehicles() const {
        for (std::size_t v = 0; v < w_.vehicles.size(); ++v) {
            const Vehicle& veh = w_.vehicles[v];
            const std::string vp = "/vehicles/" + std::to_string(v) + "/children";
            bool front = false, side = false, blast = false;
            int audio = -1;
            // Only direct children are searched, and tags must match exactly, including the
            // trailing blank in "nuk 01 ".
            for (std::size_t c = 0; c < veh.children.size(); ++c) {
                const std::string& tag = veh.children[c].tag;
                front = front || tag == "FrontCam";
                side = side || tag == "SideCam";
                blast = blast || tag == "nuk 01 " || tag == "nuk 02";
                if (tag == "audio") audio = static_cast<int>(c); // the last one is the one used
            }
            if (!front) Fail(vp, "no child tagged \"FrontCam\"");
            if (!side) Fail(vp, "no child tagged \"SideCam\"");
            if (!blast) Fail(vp, "no blast child tagged \"nuk 01 \" (with the trailing blank) or \"nuk 02\"");
            if (audio < 0) Fail(vp, "no child tagged \"audio\"");
            // The index is valid here only because a missing audio child has already failed above.
            const VehicleChild& a = veh.children[audio];
            const std::string ap = vp + "/" + std::to_string(audio) + "/children";
            if (a.children.size() < 2)
                Fail(ap, "expected at least 2 children; child 1 carries the van's sound");
            if (a.children[1].clip.empty())
                Fail(ap + "/1", "expected a sound clip on child 1 of the audio child");
        }
    }

  private:
    const WorldContent& w_;
};

} // namespace

// Returns normally only when all the rules hold; the world is left unchanged.
void WorldRules::Check(const WorldContent& world) {
    Checker c(world);
    c.CheckGround();
    c.CheckVehicles();
    c.CheckLevels();
    c.CheckSpawn();
    c.CheckTraffic();
}

} // namespace cv::content
