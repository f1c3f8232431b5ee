/*
 * Formats numbers and booleans as text; the float forms read back to the same value.
 */
#include "engine/core/Format.h"

#include <fmt/format.h>

namespace cv {

std::string Str(float v) { return fmt::format("{}", v); }
std::string Str(double v) { return fmt::format("{}", v); }
std::string Str(bool b) { return b ? "True" : "False"; }
std::string Str(int v) { return std::to_string(v); }

} // namespace cv
