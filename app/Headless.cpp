#include "app/Headless.h"

#include <iostream>

namespace cv {

int RunHeadless(const HeadlessOptions&) {
    std::cerr << "cashvan: the headless autopilot is not ready yet\n";
    return 1;
}

} // namespace cv
