#pragma once
// The static city as the renderer draws it and the minimap paints it: the ground, the roads with their lanes
// and paint, the raised pavements and the buildings. Metres, axis-aligned boxes (a centre and a full size).
// The game fills it from its world content; the drawing code knows nothing else of the game.
#include <vector>

#include "engine/core/Math.h"

namespace cv {

struct CityBox {
    Vec3 centre{};
    Vec3 size{};
};

enum class LanePaint { Dashed, Solid, None };

struct CityLayout {
    struct Ground {
        CityBox box;
        Vec3 colour{};
    };
    struct Road {
        CityBox box;   // the long side is the road's direction; crossings are squares
        int lanes = 2; // 0 on crossings
        LanePaint paint = LanePaint::Dashed;
    };
    struct Pavement {
        CityBox box;
        Vec3 colour{};
    };
    struct Building {
        CityBox box;
        Vec3 colour{};
    };

    Ground ground;
    std::vector<Road> roads;
    std::vector<Pavement> pavements;
    std::vector<Building> buildings;
};

} // namespace cv
