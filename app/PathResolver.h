#pragma once
// The automation driver's paths: "Class", "Class#k", "Time.x", "Scene.index", "/Root/Child", then ".member" steps
// with "[i]" indexes. Reads, writes and calls go through the script registry.
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Value.h"

namespace cv {

struct PathError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class PathResolver {
public:
    explicit PathResolver(Engine& engine) : engine_(engine) {}

    nlohmann::json Get(const std::string& path);
    void Set(const std::string& path, const Value& v);
    Value Call(const std::string& path, const std::vector<Value>& args);
    // A scene object or component reference named by a path (for set/call arguments and taps).
    Value Reference(const std::string& path);
    GameObject* Object(const std::string& path);

    // Never throws: a number JSON cannot express (infinity, NaN) answers null.
    static nlohmann::json ToJson(const Value& v);
    // Arrays may nest kMaxValueDepth deep; deeper ones and objects throw PathError.
    static Value FromJson(const nlohmann::json& j, int depth = 0);
    static constexpr int kMaxValueDepth = 32;
    static std::string ObjectPath(GameObject* go);

private:
    struct Node {
        enum Kind { Plain, Object, Comp, Static, Engine } kind = Plain;
        Value value;
        GameObject* obj = nullptr;
        Component* comp = nullptr;
        const ClassInfo* cls = nullptr;
        std::string engineName; // "Time" or "Scene"
    };
    struct Step {
        std::string name;
        std::vector<int> indexes;
    };
    std::vector<Step> Parse(const std::string& path, std::string& head) const;
    Node Root(const std::string& head, const std::vector<Step>& steps, size_t& used);
    Node Member(const Node& n, const std::string& name);
    Node Index(const Node& n, int i);
    Node Walk(const std::string& path, Step* last);
    static Node FromValue(const Value& v);
    nlohmann::json NodeJson(const Node& n);
    std::vector<Component*> Instances(const ClassInfo* cls);

    Engine& engine_;
};

} // namespace cv
