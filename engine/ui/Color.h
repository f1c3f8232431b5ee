#pragma once
// An RGBA colour, each channel 0..1. The registry reads and writes it as [r, g, b, a].
#include <string>

#include "engine/core/Value.h"

namespace cv {

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const Color&) const = default;
    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
};

template <> struct ValueConv<Color> {
    static Value To(Color c) { return Value::Array{Value(c.r), Value(c.g), Value(c.b), Value(c.a)}; }
    static bool From(const Value& v, Color& out, std::string& err) {
        if (!v.IsArray() || (v.AsArray().size() != 3 && v.AsArray().size() != 4))
            return err = "expected a colour [r,g,b] or [r,g,b,a]", false;
        auto& a = v.AsArray();
        for (auto& e : a)
            if (!e.IsNumber()) return err = "expected a colour of numbers", false;
        float c[4] = {1, 1, 1, 1};
        if (!detail::ToFloats(a, c, err))
            return false; // each channel as a float field checks it (1e300 is refused)
        out = {c[0], c[1], c[2], c[3]};
        return true;
    }
};

} // namespace cv
