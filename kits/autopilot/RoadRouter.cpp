#include "kits/autopilot/RoadRouter.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <queue>

namespace cv {

namespace {
Vec3 Flat(Vec3 v) {
    return {v.x, 0, v.z};
}
// Distance from p to an axis-aligned rectangle (0 inside), on the ground plane.
float RectDistance(Vec3 p, Vec3 centre, Vec3 half) {
    float dx = std::max(std::fabs(p.x - centre.x) - half.x, 0.0f);
    float dz = std::max(std::fabs(p.z - centre.z) - half.z, 0.0f);
    return std::sqrt(dx * dx + dz * dz);
}
constexpr float kInf = std::numeric_limits<float>::infinity();
} // namespace

RoadRouter::RoadRouter(const std::vector<RoadPiece>& pieces, RouteSettings settings) : settings_(settings) {
    for (const RoadPiece& p : pieces) {
        if (!p.crossing) continue;
        crossings_.push_back({Flat(p.centre), Flat(p.size) * 0.5f});
        crossingNode_.push_back(int(nodes_.size()));
        nodes_.push_back({Flat(p.centre), {}});
    }
    for (const RoadPiece& p : pieces) {
        if (p.crossing) continue;
        Vec3 c = Flat(p.centre), half = Flat(p.size) * 0.5f;
        Vec3 axis = half.x >= half.z ? Vec3{half.x, 0, 0} : Vec3{0, 0, half.z};
        int a = NodeAt(c - axis, 1.0f), b = NodeAt(c + axis, 1.0f);
        if (a == b) continue;
        Edge e;
        e.a = a;
        e.b = b;
        Vec3 ab = nodes_[size_t(b)].p - nodes_[size_t(a)].p;
        e.length = ab.Length();
        e.dir = ab / e.length;
        nodes_[size_t(a)].edges.push_back(int(edges_.size()));
        nodes_[size_t(b)].edges.push_back(int(edges_.size()));
        edges_.push_back(e);
        roads_.push_back({c, half});
    }
}

// The crossing under p, else a road end already met near p, else a new road end.
int RoadRouter::NodeAt(Vec3 p, float tolerance) {
    for (size_t i = 0; i < crossings_.size(); ++i)
        if (RectDistance(p, crossings_[i].first, crossings_[i].second) <= tolerance) return crossingNode_[i];
    for (size_t i = 0; i < nodes_.size(); ++i)
        if (Distance(nodes_[i].p, p) <= 2 * tolerance) return int(i);
    nodes_.push_back({p, {}});
    return int(nodes_.size() - 1);
}

bool RoadRouter::Locate(Vec3 p, Spot& out) const {
    p = Flat(p);
    float best = kInf, bestLateral = kInf;
    out = {};
    for (size_t i = 0; i < crossings_.size(); ++i) {
        float d = RectDistance(p, crossings_[i].first, crossings_[i].second);
        if (d < best) {
            best = d;
            bestLateral = 0;
            out = {-1, crossingNode_[i], 0};
        }
    }
    for (size_t i = 0; i < edges_.size(); ++i) {
        const Edge& e = edges_[i];
        float d = RectDistance(p, roads_[i].first, roads_[i].second);
        Vec3 a = nodes_[size_t(e.a)].p;
        float t = std::clamp(Dot(p - a, e.dir), 0.0f, e.length);
        float lateral = Distance(a + e.dir * t, p);
        // Inside two pieces at once (they overlap at their ends): the one whose centre line is nearer.
        if (d < best - 1e-4f || (d <= best + 1e-4f && lateral < bestLateral)) {
            best = d;
            bestLateral = lateral;
            out = {int(i), -1, t};
        }
    }
    return best <= settings_.maxOffRoad;
}

float RoadRouter::TurnCost(Vec3 in, Vec3 out) const {
    float d = Dot(in, out);
    if (d > 0.7f) return 0;
    if (d < -0.7f) return settings_.uTurnCost;
    return settings_.turnCost;
}

Vec3 RoadRouter::LanePoint(const Edge& e, float t, Vec3 heading) const {
    return nodes_[size_t(e.a)].p + e.dir * t + Right(heading) * settings_.laneOffset;
}

void RoadRouter::AddTurn(std::vector<Vec3>& out, const Turn& turn) const {
    const Vec3 p = nodes_[size_t(turn.node)].p;
    const Vec3 in = turn.in, dir = turn.out;
    const float L = settings_.laneOffset;
    const float step = std::max(settings_.arcStepDeg, 5.0f) * kDeg2Rad;
    float d = Dot(in, dir);
    if (d > 0.7f) {
        out.push_back(p + Right(in) * L);
        return;
    }
    if (d < -0.7f) {
        // Round to the left, over the centre line, into the lane coming back.
        for (float a = 0; a <= kPi + 1e-3f; a += step)
            out.push_back(p + Right(in) * (L * std::cos(a)) + in * (L * std::sin(a)));
        return;
    }
    // A quarter circle from the incoming lane into the outgoing one, tangent to both.
    const bool right = Cross(in, dir).y > 0;
    const float r = right ? settings_.rightTurnRadius : settings_.leftTurnRadius;
    const Vec3 corner = p + (Right(in) + Right(dir)) * L;
    const Vec3 from = corner - in * r, to = corner + dir * r;
    const Vec3 centre = from + Right(in) * (right ? r : -r);
    for (float a = 0; a <= kPi * 0.5f + 1e-3f; a += step)
        out.push_back(centre + (from - centre) * std::cos(a) + (to - centre) * std::sin(a));
}

// From a standstill inside a crossing: a quarter circle from where the vehicle stands into the lane it
// leaves by, or straight into that lane.
void RoadRouter::StartOnCrossing(std::vector<Vec3>& out, int node, Vec3 from, Vec3 h, Vec3 dir) const {
    const Vec3 p = nodes_[size_t(node)].p;
    const float L = settings_.laneOffset;
    float d = Dot(h, dir);
    if (d < -0.7f) {
        AddTurn(out, {node, h, dir});
        return;
    }
    if (d < 0.7f) {
        // Distance ahead to the line of the lane it turns into: the radius of the quarter circle.
        float r = Dot(Flat(p - from), h) + (Cross(h, dir).y > 0 ? -L : L);
        if (r > 3.0f) {
            const Vec3 centre = Flat(from) + dir * r;
            const float step = std::max(settings_.arcStepDeg, 5.0f) * kDeg2Rad;
            for (float a = step; a <= kPi * 0.5f + 1e-3f; a += step)
                out.push_back(centre - dir * (r * std::cos(a)) + h * (r * std::sin(a)));
            return;
        }
    }
    out.push_back(p + Right(dir) * L + dir * settings_.rightTurnRadius);
}

std::vector<Vec3> RoadRouter::Route(Vec3 from, Vec3 forward, Vec3 goal, Vec3 goalHeading) const {
    Spot s, g;
    if (Empty() || !Locate(from, s) || !Locate(goal, g) || g.edge < 0) return {};
    Vec3 h = Flat(forward).Normalized();
    if (h.LengthSq() < 0.5f) h = {0, 0, 1};

    const Edge& G = edges_[size_t(g.edge)];
    const bool goalAlong = Dot(Flat(goalHeading), G.dir) >= 0;
    const Vec3 gd = goalAlong ? G.dir : -G.dir;
    const int entry = goalAlong ? G.a : G.b; // the end of the goal's road behind the goal
    const float entryDist = goalAlong ? g.t : G.length - g.t;
    const float L = settings_.straightIn;

    std::vector<Vec3> out{from};
    auto finish = [&](float approach) {
        if (approach > 1.5f * L) out.push_back(LanePoint(G, g.t - Dot(gd, G.dir) * L, gd));
        out.push_back(goal);
        return out;
    };

    // Already on the goal's road facing its way, with room to pull in: straight there.
    if (s.edge == g.edge) {
        float ahead = Dot(Flat(goal - from), gd);
        if (Dot(h, gd) > 0 && ahead > 0.5f * L) return finish(ahead);
    }

    // Arrival states: travelled along edge e to its end b (side 1) or its end a (side 0).
    const size_t n = edges_.size() * 2;
    std::vector<float> cost(n, kInf);
    std::vector<int> prev(n, -1);
    auto nodeOf = [&](size_t st) { return st % 2 ? edges_[st / 2].b : edges_[st / 2].a; };
    auto dirOf = [&](size_t st) { return st % 2 ? edges_[st / 2].dir : -edges_[st / 2].dir; };
    using Item = std::pair<float, size_t>;
    std::priority_queue<Item, std::vector<Item>, std::greater<Item>> open;
    auto push = [&](size_t st, float c, int from) {
        if (c >= cost[st]) return;
        cost[st] = c;
        prev[st] = from;
        open.push({c, st});
    };
    auto leave = [&](int node, Vec3 in, float base, int from) {
        for (int ei : nodes_[size_t(node)].edges) {
            const Edge& e = edges_[size_t(ei)];
            bool fromA = e.a == node;
            Vec3 dir = fromA ? e.dir : -e.dir;
            push(size_t(ei) * 2 + (fromA ? 1 : 0), base + e.length + TurnCost(in, dir), from);
        }
    };
    bool startUTurn = false;
    if (s.edge >= 0) {
        const Edge& e = edges_[size_t(s.edge)];
        bool along = Dot(h, e.dir) >= 0;
        push(size_t(s.edge) * 2 + (along ? 1 : 0), along ? e.length - s.t : s.t, -1);
        push(size_t(s.edge) * 2 + (along ? 0 : 1), (along ? s.t : e.length - s.t) + settings_.uTurnCost, -1);
    } else {
        leave(s.node, h, 0, -1);
    }
    while (!open.empty()) {
        auto [c, st] = open.top();
        open.pop();
        if (c > cost[st]) continue;
        leave(nodeOf(st), dirOf(st), c, int(st));
    }

    // The cheapest arrival at the goal road's entry, counting the turn onto it and the way to the goal.
    float best = s.edge < 0 && s.node == entry ? TurnCost(h, gd) + entryDist : kInf;
    int bestState = -1;
    for (size_t st = 0; st < n; ++st) {
        if (cost[st] == kInf || nodeOf(st) != entry) continue;
        float c = cost[st] + TurnCost(dirOf(st), gd) + entryDist;
        if (c < best) {
            best = c;
            bestState = int(st);
        }
    }
    if (best == kInf) return {};

    std::vector<size_t> chain;
    for (int st = bestState; st >= 0; st = prev[size_t(st)])
        chain.push_back(size_t(st));
    std::reverse(chain.begin(), chain.end());

    std::vector<Turn> turns;
    if (s.edge >= 0) {
        const Edge& e = edges_[size_t(s.edge)];
        Vec3 first = chain.empty() ? gd : dirOf(chain.front());
        Vec3 sd = Dot(h, e.dir) >= 0 ? e.dir : -e.dir;
        startUTurn = Dot(first, sd) < 0;
        if (startUTurn) {
            // Turn round a little ahead, from the lane the vehicle is in.
            Vec3 c = nodes_[size_t(e.a)].p + e.dir * s.t + sd * 4.0f;
            const float step = std::max(settings_.arcStepDeg, 5.0f) * kDeg2Rad;
            for (float a = 0; a <= kPi + 1e-3f; a += step)
                out.push_back(c + Right(sd) * (settings_.laneOffset * std::cos(a)) +
                              sd * (settings_.laneOffset * std::sin(a)));
        } else {
            float toNode = chain.empty() ? entryDist : (Dot(sd, e.dir) > 0 ? e.length - s.t : s.t);
            if (toNode > settings_.mergeAhead + settings_.rightTurnRadius + settings_.leftTurnRadius)
                out.push_back(LanePoint(e, s.t + Dot(sd, e.dir) * settings_.mergeAhead, sd));
        }
    } else {
        StartOnCrossing(out, s.node, from, h, chain.empty() ? gd : dirOf(chain.front()));
    }
    for (size_t i = 0; i < chain.size(); ++i)
        turns.push_back({nodeOf(chain[i]), dirOf(chain[i]), i + 1 < chain.size() ? dirOf(chain[i + 1]) : gd});
    for (const Turn& t : turns)
        AddTurn(out, t);
    return finish(entryDist);
}

} // namespace cv
