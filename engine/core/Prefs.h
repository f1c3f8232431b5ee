#pragma once
// The saved-values store as scripts reach it: the current engine's store, four operations.
#include <cstdint>
#include <string>

namespace cv {

class Prefs {
public:
    static int32_t GetInt(const std::string& key, int32_t def = 0);
    static void SetInt(const std::string& key, int32_t v);
    static float GetFloat(const std::string& key, float def = 0.0f);
    static void SetFloat(const std::string& key, float v);
};

} // namespace cv
