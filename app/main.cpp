/*
 * Hands the command line to RunLauncher, whose result becomes the exit code.
 */
#include "app/Launcher.h"

int main(int argc, char** argv) { return cv::RunLauncher(argc, argv); }
