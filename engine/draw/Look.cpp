/*
 * Turns a LookKind into readable text and registers that text as the class's "kind" getter, so a
 * reader going through the registry gets a name and not an enum number.
 */
#include "engine/draw/Look.h"

#include <string>

#include "engine/core/Registry.h"

namespace cv {

std::string_view LookKindName(LookKind k) {
    switch (k) {
    case LookKind::Shape:
        return "shape";
    case LookKind::Van:
        return "van";
    case LookKind::Car:
        return "car";
    case LookKind::Person:
        return "person";
    case LookKind::Gangster:
        return "gangster";
    case LookKind::ParkingSpot:
        return "parking spot";
    case LookKind::BeaconSpot:
        return "beacon spot";
    case LookKind::GangZone:
        return "gang zone";
    case LookKind::Blast:
        return "blast";
    case LookKind::Flash:
        return "flash";
    case LookKind::MoneyBag:
        return "money bag";
    case LookKind::City:
        return "city";
    }
    // Each enumerator returns above, so only a value cast from outside the enum gets here.
    return "?";
}

CV_REGISTER_CLASS(Look) {
    r.Getter("kind", [](Look& l) { return std::string(LookKindName(l.kind)); });
}

} // namespace cv
