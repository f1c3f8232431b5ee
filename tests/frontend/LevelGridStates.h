#pragma once
// The level grid as the player sees it, one letter per level: U open (no offer, no lock), O offered for a
// video (no lock), L locked (lock, no offer), ? anything else.
#include <string>

#include "tests/support/DriveSession.h"

namespace cv::testing {

inline std::string LevelGridStates(DriveSession& d) {
    std::string s;
    for (int i = 0; i < 10; ++i) {
        std::string e = "get LevelSelection.Levels[" + std::to_string(i) + "].child";
        bool offer = d(e + "[1].active") == true, lock = d(e + "[2].active") == true;
        s += !offer && !lock ? 'U' : offer && !lock ? 'O' : !offer && lock ? 'L' : '?';
    }
    return s;
}

} // namespace cv::testing
