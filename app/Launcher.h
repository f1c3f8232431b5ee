/*
 * Declares the entry point that turns command-line arguments into an exit code.
 */
#pragma once

namespace cv {
int RunLauncher(int argc, char** argv);
}
