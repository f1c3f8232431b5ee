#pragma once
#include <string>

namespace kits {

struct AnalyticsOptions {
    // Where sent events are appended, one JSON line each; empty: no file.
    std::string eventsFile;
    // Seconds of real time from the start of a dependency check to its result.
    double checkDelay = 0.2;
    // Collection stays off until the app switches it on.
    bool collectionEnabled = false;
};

} // namespace kits
