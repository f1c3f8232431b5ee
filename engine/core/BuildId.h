#pragma once
// Which build of the game is running, for data it keeps between runs that only this build may read back.
#include <string>

namespace cv {

// The linker's build id of the running program (hex), which changes with any change to its code; where
// there is none (a build without one, the browser), the compile date of the engine.
const std::string& BuildId();

} // namespace cv
