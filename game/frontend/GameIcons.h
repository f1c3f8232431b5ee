#pragma once
// One record of the more-games catalogue: a game of the maker's on the store and its two icon pictures.
// The registry reads and writes it as [packageName, IconSprite, IconSpritePressed].
#include <string>

#include "engine/core/Value.h"

namespace cv {

struct GameIcons {
    std::string packageName;
    std::string IconSprite;
    std::string IconSpritePressed;
};

template <> struct ValueConv<GameIcons> {
    static Value To(const GameIcons& g) {
        return Value::Array{Value(g.packageName), Value(g.IconSprite), Value(g.IconSpritePressed)};
    }
    static bool From(const Value& v, GameIcons& out, std::string& err) {
        if (!v.IsArray() || v.AsArray().size() != 3)
            return err = "expected [packageName, IconSprite, IconSpritePressed]", false;
        GameIcons g;
        std::string* parts[] = {&g.packageName, &g.IconSprite, &g.IconSpritePressed};
        for (size_t i = 0; i < 3; ++i)
            if (!ValueConv<std::string>::From(v.AsArray()[i], *parts[i], err)) return false;
        out = std::move(g);
        return true;
    }
};

} // namespace cv
