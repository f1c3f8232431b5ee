#include "app/Launcher.h"

namespace cv {
int RunLauncher(int, char**) { return 0; }
}
