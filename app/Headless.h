#pragma once
#include <string>

namespace cv {

struct HeadlessOptions {
    std::string dataDir;
    std::string settingsFile;
    bool fast = false;
    int level = -1; // -1: every level from 0
};

// The autopilot plays the levels in turn and prints one progress line per stage and level result.
int RunHeadless(const HeadlessOptions& opts);

} // namespace cv
