/*
 * Turns script words into reads, writes and calls on the running game, with JSON as the common
 * form for values. Read answers a fixed set of names itself, from the window callbacks, the focus,
 * the engine and the ads, and hands other paths to PathResolver. Write and Call pass every path to
 * PathResolver. Compare then judges a value that was read against one made by ParseValue.
 */
#include "app/window/testplay/ScriptProbe.h"

#include <stdexcept>

#include "app/PathResolver.h"
#include "engine/core/Engine.h"
#include "engine/ui/FocusNavigator.h"
#include "engine/ui/Liveness.h"
#include "kits/adnetwork/AdNetwork.h"
#include "render/AdOverlay.h"

namespace cv::window {

using namespace cv::render;

using nlohmann::json;

json ScriptProbe::ParseValue(const std::string& text) {
    // With exceptions off, bad JSON comes back as a discarded value: `abc` becomes a string, `1` a
    // number and `"1"` a string again.
    json v = json::parse(text, nullptr, false);
    return v.is_discarded() ? json(text) : v;
}

bool ScriptProbe::IsComparison(const std::string& cmp) {
    return cmp == "==" || cmp == "!=" || cmp == "<" || cmp == ">" || cmp == "<=" || cmp == ">=";
}

std::string ScriptProbe::Compare(const json& have, const std::string& cmp, const json& want) {
    bool holds = false;
    if (have.is_number() && want.is_number()) {
        double a = have.get<double>(), b = want.get<double>();
        // Both sides are doubles, so 1 equals 1.0. The last branch takes whatever operator is left
        // as >=, so cmp has to pass IsComparison first.
        holds = cmp == "=="   ? a == b
                : cmp == "!=" ? a != b
                : cmp == "<"  ? a < b
                : cmp == ">"  ? a > b
                : cmp == "<=" ? a <= b
                              : a >= b;
    } else if (cmp == "==" || cmp == "!=") {
        // For != the equality must be false. A number against a string is simply unequal, not an
        // error.
        holds = (have == want) == (cmp == "==");
    } else {
        return "is " + have.dump() + ", which cannot be ordered against " + want.dump();
    }
    // Comparing 2 < 1 gives "is 2, not < 1"; the caller puts the path in front.
    return holds ? std::string() : "is " + have.dump() + ", not " + cmp + " " + want.dump();
}

json ScriptProbe::Read(Engine& engine, const std::string& path) const {
    if (path == "Window.fullscreen") return (window_.flags() & SDL_WINDOW_FULLSCREEN) != 0;
    if (path == "Window.size") {
        Vec2 s = window_.size();
        return json::array({int(s.x), int(s.y)});
    }
    if (path == "Window.waiting") return window_.waiting && window_.waiting();
    if (path == "Focus") {
        FocusNavigator* f = FocusNavigator::Find();
        GameObject* go = f && f->Shown() ? f->Focused() : nullptr;
        return go ? json(ObjectPath(go)) : json(nullptr);
    }
    if (path == "App.paused") return engine.ApplicationPaused();
    if (path == "Ad.covering") return AdOverlay::Covering();
    if (path == "Ad.banners") {
        kits::AdNetwork* net = kits::AdNetwork::Instance();
        // Without an ad network the count is 0, so a script can still compare it.
        return net ? AdOverlay::Banners(net->SimState()).size() : 0;
    }
    try {
        return PathResolver(engine).Get(path);
    } catch (const std::exception& e) {
        // The path goes in front of the resolver's message, so the script's error names what was
        // asked for.
        throw std::runtime_error(path + ": " + e.what());
    }
}

void ScriptProbe::Write(Engine& engine, const std::string& path, const std::string& valueText) const {
    try {
        PathResolver(engine).Set(path, PathResolver::FromJson(ParseValue(valueText)));
    } catch (const std::exception& e) {
        throw std::runtime_error(path + ": " + e.what());
    }
}

json ScriptProbe::Call(Engine& engine, const std::string& path, const std::vector<std::string>& args) const {
    try {
        std::vector<Value> values;
        for (const std::string& a : args)
            values.push_back(PathResolver::FromJson(ParseValue(a)));
        return PathResolver::ToJson(PathResolver(engine).Call(path, values));
    } catch (const std::exception& e) {
        throw std::runtime_error(path + ": " + e.what());
    }
}

} // namespace cv::window
