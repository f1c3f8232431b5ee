#include "app/GameSetup.h"

namespace cv {

void SetUpGame(Engine&, const GameSetupOptions&) {}

} // namespace cv
