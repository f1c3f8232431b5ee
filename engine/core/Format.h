#pragma once
// Text forms the scripts' log lines and labels use: shortest decimals ("0.3", "1", "42.5") and "True"/"False".
#include <string>

namespace cv {

std::string Str(float v);
std::string Str(double v);
std::string Str(bool b);
std::string Str(int v);

} // namespace cv
