/*
 * Copies each road box of the world content into a road piece and builds the route planner from
 * them.
 */
#include "game/scenes/TownRoads.h"

#include <cmath>
#include <vector>

#include "game/scenes/GameContent.h"

namespace cv {

RoadRouter TownRoads() {
    std::vector<RoadPiece> pieces;
    for (const auto& r : GameContent::Get().world.roads) {
        const auto& b = r.box;
        // Sides less than 0.01 apart count as square: 8 by 8 is a crossing, 8 by 40 with lanes is
        // not.
        pieces.push_back({{b.centre[0], b.centre[1], b.centre[2]},
                          {b.size[0], b.size[1], b.size[2]},
                          r.lanes == 0 || std::fabs(b.size[0] - b.size[2]) < 0.01f});
    }
    return RoadRouter(pieces);
}

} // namespace cv
