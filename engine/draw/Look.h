#pragma once
// Which picture the window's renderer builds for an object. The scene builders attach it to what they make;
// the renderer reads only this, the object's Renderable (size, offset, colour) and the engine's and kits'
// state it animates by (wheels, travelled distance, trigger boxes), never the game's names, tags or scripts.
// An object with a Renderable and no Look is drawn as the Renderable's plain shape.
#include <string_view>

#include "engine/core/Component.h"

namespace cv {

enum class LookKind {
    Shape,       // the Renderable's shape as it stands
    Van,         // the cash van: chassis, cargo box, cab and glass; its dashboard alone when seen from inside
    Car,         // a traffic car with a cabin and turning wheels, brake lamps lit while it waits
    Person,      // a walking figure with swinging legs
    Gangster,    // a figure in dark clothes holding a gun forward
    ParkingSpot, // a glowing pad in its trigger box, with a painted frame and a big P
    BeaconSpot,  // a glowing pad in its trigger box, with a turning diamond above
    GangZone,    // a faint red area on the ground under its trigger box
    Blast,       // a flickering fireball with rising smoke
    Flash,       // a muzzle flash, different every frame
    MoneyBag,    // the Renderable's box with a gold band and a bank note
    City,        // the static city: left, with all below it, to the city decoration when there is one
};

std::string_view LookKindName(LookKind k);

class Look : public Component {
  public:
    Look() = default;
    explicit Look(LookKind k) : kind(k) {}
    LookKind kind = LookKind::Shape;
};

} // namespace cv
