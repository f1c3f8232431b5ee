#pragma once
// Routes a vehicle over a grid of roads (crossings joined by straight road pieces) the way a driver would: in
// the right-hand kerb lane, on from the way the vehicle faces, round turns it can take, and onto the goal's
// road from behind, so that it pulls up at a kerbside goal facing the goal's heading. The search keeps the
// route short with a price on every turn and a heavy one on turning round.
#include <vector>

#include "engine/core/Math.h"

namespace cv {

struct RoadPiece {
    Vec3 centre;           // the height is ignored
    Vec3 size;             // full extents; a road piece runs along its long side
    bool crossing = false; // a square where roads meet
};

struct RouteSettings {
    float laneOffset = 4.2f;      // metres right of a road's centre line
    float rightTurnRadius = 6.0f; // metres
    float leftTurnRadius = 9.0f;
    float arcStepDeg = 22.5f;
    float turnCost = 15.0f;   // metres a turn is worth to the search
    float uTurnCost = 250.0f; // turning round on the road, worth a trip round the block
    float maxOffRoad = 20.0f; // how far from every road an end of the route may lie
    float mergeAhead = 8.0f;  // metres ahead of the start where the route joins its lane
    float straightIn = 10.0f; // metres of straight lane before the goal
};

class RoadRouter {
  public:
    RoadRouter() = default;
    explicit RoadRouter(const std::vector<RoadPiece>& pieces, RouteSettings settings = {});

    bool Empty() const { return edges_.empty(); }
    const RouteSettings& Settings() const { return settings_; }
    // Corners from `from` (facing `forward`) to `goal`, reached heading along `goalHeading`; the first corner
    // is `from`, the last `goal`. Empty when either end is off the roads.
    std::vector<Vec3> Route(Vec3 from, Vec3 forward, Vec3 goal, Vec3 goalHeading) const;

  private:
    struct Node {
        Vec3 p;
        std::vector<int> edges;
    };
    struct Edge {
        int a = 0, b = 0;
        Vec3 dir; // unit, from a to b
        float length = 0;
    };
    // Where a point lies on the road graph: on edge `edge` at distance `t` from its node a, or on a crossing.
    struct Spot {
        int edge = -1;
        int node = -1;
        float t = 0;
    };
    // A step of the route: at `node`, arriving along `in` and leaving along `out`.
    struct Turn {
        int node;
        Vec3 in, out;
    };

    int NodeAt(Vec3 p, float tolerance);
    bool Locate(Vec3 p, Spot& out) const;
    Vec3 Right(Vec3 d) const { return {d.z, 0, -d.x}; }
    float TurnCost(Vec3 in, Vec3 out) const;
    Vec3 LanePoint(const Edge& e, float t, Vec3 heading) const;
    void AddTurn(std::vector<Vec3>& out, const Turn& turn) const;
    void StartOnCrossing(std::vector<Vec3>& out, int node, Vec3 from, Vec3 h, Vec3 dir) const;

    RouteSettings settings_;
    std::vector<Node> nodes_;
    std::vector<Edge> edges_;
    std::vector<std::pair<Vec3, Vec3>> crossings_; // centre, half extents, with the node of the same index
    std::vector<int> crossingNode_;
    std::vector<std::pair<Vec3, Vec3>> roads_; // centre, half extents of each edge's piece
};

} // namespace cv
