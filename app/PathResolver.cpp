/*
 * Resolves text paths such as Time.timeScale or /A/B.position against the loaded scenes, then
 * reads, writes or calls what they name. Parse cuts a path into steps, Root turns the first into a
 * node, and Walk applies Member and Index to the rest. Get, Reference and Object follow the whole
 * path, while Set and Call stop before the last step and deal with it themselves. ToJson and
 * FromJson convert values at the edges. A path that cannot be followed throws PathError. Nodes
 * hold raw pointers to objects and components, so each request resolves its path anew.
 */
#include "app/PathResolver.h"

#include <fmt/format.h>

#include <cmath>
#include <limits>

#include "engine/core/Excerpt.h"
#include "engine/core/Registry.h"

namespace cv {
using json = nlohmann::json;

namespace {
// Paths and names in errors come from the command line, which may be of any length.
std::string Q(const std::string& text) {
    return Excerpt(text);
}
} // namespace

// Climbs from the object to its root and puts each name in front of the text so far, so B under A
// gives /A/B. A null object gives an empty string.
std::string PathResolver::ObjectPath(GameObject* go) {
    std::string p;
    for (GameObject* g = go; g; g = g->Parent()) p = "/" + g->Name() + p;
    return p;
}

// The case numbers are positions in the variant inside Value, so a change in the order of its
// types must be repeated here. Arrays fall to the default case and are converted element by
// element.
json PathResolver::ToJson(const Value& v) {
    switch (v.v.index()) {
    case 0: return nullptr;
    case 1: return std::get<bool>(v.v);
    case 2: return std::get<int64_t>(v.v);
    case 3: {
        double d = std::get<double>(v.v);
        // JSON has no infinity or NaN; a field may still hold one.
        if (!std::isfinite(d)) return nullptr;
        // Floats come from 32-bit fields: print them as the float they are, not its double expansion.
        if (std::fabs(d) > std::numeric_limits<float>::max()) return d;
        float f = float(d);
        // A float field holding 0.1 arrives as 0.10000000149011612. It survives the trip through
        // float, so its shortest float text, 0.1, is what gets parsed and sent. A true double 0.1
        // does not survive that trip and goes out unchanged below.
        if (double(f) == d) return json::parse(fmt::format("{}", f));
        return d;
    }
    case 4: return std::get<std::string>(v.v);
    case 5: {
        GameObject* g = std::get<GameObject*>(v.v);
        // A field may still point at an object that has been destroyed; it reads as null instead
        // of showing a name that is no longer in the scene.
        if (g->IsDestroyed()) return nullptr;
        return json{{"name", g->Name()}, {"active", g->ActiveSelf()}};
    }
    case 6: {
        Component* c = std::get<Component*>(v.v);
        if (c->IsDestroyed()) return nullptr;
        return json{{"name", c->gameObject()->Name()},
                    {"active", c->gameObject()->ActiveSelf()},
                    {"component", c->Class() ? c->Class()->name : "Component"}};
    }
    default: {
        json a = json::array();
        for (auto& e : v.AsArray()) a.push_back(ToJson(e));
        return a;
    }
    }
}

// The order of the tests matters: is_number_integer is also true for unsigned numbers, so those
// above the int64 range must be caught first. 9223372036854775808, one past the limit, becomes a
// double that way. The depth argument grows by one for each array entered.
Value PathResolver::FromJson(const json& j, int depth) {
    if (j.is_null()) return {};
    if (j.is_boolean()) return j.get<bool>();
    // Beyond int64 a whole number stays a number; the field it is written to decides whether it fits.
    if (j.is_number_unsigned() && j.get<uint64_t>() > uint64_t(std::numeric_limits<int64_t>::max()))
        return j.get<double>();
    if (j.is_number_integer()) return Value(j.get<int64_t>());
    if (j.is_number()) return j.get<double>();
    if (j.is_string()) return j.get<std::string>();
    if (j.is_array()) {
        // Values are built recursively: bound the depth before going down.
        if (depth >= kMaxValueDepth)
            throw PathError("arrays nested deeper than " + std::to_string(kMaxValueDepth) +
                            " levels are not accepted");
        Value::Array a;
        for (auto& e : j)
            a.push_back(FromJson(e, depth + 1));
        return a;
    }
    throw PathError("objects are not accepted as values");
}

// Gives one step per dotted part, holding its name and the indexes in its brackets: a.b[2][0]
// becomes a without indexes, then b with 2 and 0. The first name is also handed back in head, for
// Root.
std::vector<PathResolver::Step> PathResolver::Parse(const std::string& path, std::string& head) const {
    // Split on '.' outside brackets; a leading "/A/B" head keeps its slashes.
    std::vector<std::string> parts;
    std::string cur;
    int depth = 0;
    for (char ch : path) {
        // Dots inside brackets do not split. In a[1.5] the text 1.5 thus stays together and is
        // refused below as an index, instead of being torn into two odd steps.
        if (ch == '[') ++depth;
        if (ch == ']') --depth;
        if (ch == '.' && depth == 0) {
            parts.push_back(cur);
            cur.clear();
        } else {
            cur += ch;
        }
    }
    // The last part is added even when it is empty, so an empty path or one ending in a dot
    // reaches the empty-step check instead of passing unnoticed.
    parts.push_back(cur);
    std::vector<Step> steps;
    for (size_t k = 0; k < parts.size(); ++k) {
        const std::string& p = parts[k];
        Step s;
        size_t b = p.find('[');
        s.name = p.substr(0, b);
        while (b != std::string::npos) {
            size_t e = p.find(']', b);
            if (e == std::string::npos) throw PathError("unclosed '[' in " + Q(path));
            std::string num = p.substr(b + 1, e - b - 1);
            try {
                size_t used = 0;
                int i = std::stoi(num, &used);
                // stoi stops at the first character it cannot use, so 2x would pass as 2 without
                // this test. The throw lands in the catch below, together with stoi's own errors
                // for empty or too large text. Negative numbers get through here and are refused
                // when the index is applied.
                if (used != num.size()) throw std::invalid_argument(num);
                s.indexes.push_back(i);
            } catch (const std::exception&) {
                throw PathError("index '" + Q(num) + "' is not a whole number in " + Q(path));
            }
            b = p.find('[', e);
        }
        // Only the first step may lack a name, and then only if it has an index; a..b and a.[0]
        // both fail here.
        if (s.name.empty() && (k > 0 || s.indexes.empty())) throw PathError("empty step in path " + Q(path));
        steps.push_back(std::move(s));
    }
    head = steps.front().name;
    return steps;
}

// Collects the live components of exactly this class, by scene, then object, then component. The
// position in this list is the number written after # in a path, so the same number can mean
// another instance once objects have come or gone.
std::vector<Component*> PathResolver::Instances(const ClassInfo* cls) {
    std::vector<Component*> out;
    for (Scene* s : engine_.LoadedScenes())
        for (auto& o : s->Objects()) {
            if (o->IsDestroyed()) continue;
            for (auto& c : o->Components())
                if (c->Class() == cls && !c->IsDestroyed()) out.push_back(c.get());
        }
    return out;
}

// Objects and components get node kinds of their own, so that the next step can go into them.
// Other values, arrays included, keep the kind a new node starts with.
PathResolver::Node PathResolver::FromValue(const Value& v) {
    Node n;
    if (v.IsObject()) {
        n.kind = Node::Object;
        n.obj = std::get<GameObject*>(v.v);
    } else if (v.IsComponent()) {
        n.kind = Node::Comp;
        n.comp = std::get<Component*>(v.v);
    } else {
        n.value = v;
    }
    return n;
}

// Tries the first step as a scene path when it begins with a slash, then as Time or Scene, then as
// a script class; a class with one of those two names could not be reached. The count in used
// tells Walk where to go on and is 1 on each way out, even when the second step was looked at.
PathResolver::Node PathResolver::Root(const std::string& head, const std::vector<Step>& steps, size_t& used) {
    used = 1;
    Node n;
    if (!head.empty() && head[0] == '/') {
        GameObject* found = nullptr;
        for (Scene* s : engine_.LoadedScenes())
            if ((found = s->FindPath(head))) break;
        if (!found) throw PathError("no scene object at " + Q(head));
        n.kind = Node::Object;
        n.obj = found;
        return n;
    }
    if (head == "Time" || head == "Scene") {
        n.kind = Node::Engine;
        n.engineName = head;
        return n;
    }
    std::string cls = head;
    int k = 0;
    bool explicitIndex = false;
    // Instances count from 0, so Name#2 is the third one and a bare Name means the same instance
    // as Name#0. The length test below makes sure that nothing follows the digits.
    if (auto hash = head.find('#'); hash != std::string::npos) {
        cls = head.substr(0, hash);
        try {
            size_t u = 0;
            k = std::stoi(head.substr(hash + 1), &u);
            if (u != head.size() - hash - 1 || k < 0) throw std::invalid_argument("k");
        } catch (const std::exception&) {
            throw PathError("'" + Q(head) + "' needs a whole number after #");
        }
        explicitIndex = true;
    }
    const ClassInfo* ci = Registry::Instance().ByName(cls);
    if (!ci) throw PathError("no script class or scene object named " + Q(cls));
    // A static member is reached through the class, with or without a live instance.
    if (!explicitIndex && steps.size() > 1) {
        const std::string& m = steps[1].name;
        const FieldInfo* f = ci->Field(m);
        bool staticOp = false;
        for (auto& o : ci->ops)
            if (o.name == m && o.isStatic) staticOp = true;
        // Only the class goes into the node. The member itself stays in the steps for Member, Set
        // or Call to look up. With an explicit # this branch is skipped and the path goes to that
        // instance.
        if ((f && f->isStatic) || staticOp) {
            n.kind = Node::Static;
            n.cls = ci;
            return n;
        }
    }
    auto inst = Instances(ci);
    if (k >= int(inst.size()))
        throw PathError(inst.empty() ? "no " + Q(cls) + " exists in the loaded scenes"
                                     : Q(cls) + " has only " + std::to_string(inst.size()) + " instance(s)");
    n.kind = Node::Comp;
    n.comp = inst[size_t(k)];
    return n;
}

// Elements pass through FromValue, so an object taken from an array can be stepped into, as in
// child[0].name. Valid indexes run from 0 to size - 1; negative ones do not count from the end.
PathResolver::Node PathResolver::Index(const Node& n, int i) {
    if (n.kind != Node::Plain || !n.value.IsArray()) throw PathError("[" + std::to_string(i) + "] on something that is not an array");
    auto& a = n.value.AsArray();
    if (i < 0 || i >= int(a.size()))
        throw PathError("index " + std::to_string(i) + " is outside the array of " + std::to_string(a.size()));
    return FromValue(a[size_t(i)]);
}

// Reads the members that scene objects have by themselves. The ok flag, not the returned value,
// says whether the name was known, so that Member can go on and try it as a component class.
static Value ObjectMember(GameObject* g, const std::string& name, bool& ok) {
    ok = true;
    Transform& t = g->transform();
    if (name == "active") return g->ActiveSelf();
    if (name == "activeInHierarchy") return g->ActiveInHierarchy();
    if (name == "name") return g->Name();
    if (name == "tag") return g->Tag();
    if (name == "position") return t.Position();
    if (name == "localPosition") return t.LocalPosition();
    if (name == "rotation") return t.Rotation();
    if (name == "euler") return t.EulerAngles();
    if (name == "scale") return t.LocalScale();
    if (name == "childCount") return g->ChildCount();
    if (name == "parent") return g->Parent();
    if (name == "child") {
        Value::Array a;
        for (int i = 0; i < g->ChildCount(); ++i) a.push_back(g->Child(i));
        return a;
    }
    ok = false;
    return {};
}

// Takes one step from a node, by its kind. The order of lookups inside a case decides which
// meaning wins when a name fits several, so changing it can silently redirect existing paths.
PathResolver::Node PathResolver::Member(const Node& n, const std::string& name) {
    switch (n.kind) {
    case Node::Engine: {
        Node r;
        auto& c = engine_.Clock();
        if (n.engineName == "Time") {
            if (name == "timeScale") r.value = float(c.timeScale);
            else if (name == "time") r.value = c.time;
            else if (name == "unscaledTime") r.value = c.unscaledTime;
            else if (name == "deltaTime") r.value = Time::DeltaTime();
            else if (name == "frameCount") r.value = int64_t(c.frameCount);
            else
                throw PathError("Time has no member " + Q(name));
        } else {
            if (name == "index") r.value = engine_.ActiveSceneIndex();
            else
                throw PathError("Scene has no member " + Q(name));
        }
        return r;
    }
    case Node::Static: {
        const FieldInfo* f = n.cls->Field(name);
        if (!f || !f->isStatic) throw PathError(n.cls->name + " has no static member " + Q(name));
        // A static field belongs to no instance, hence the null argument.
        return FromValue(f->get(nullptr));
    }
    case Node::Object: {
        if (n.obj->IsDestroyed()) throw PathError("the scene object was destroyed");
        bool ok = false;
        Value v = ObjectMember(n.obj, name, ok);
        if (ok) return FromValue(v);
        // Built-in names were tried first and hide a class of the same name. Of several components
        // of one class, this finds the first live one; the others are reached with Class#k.
        if (const ClassInfo* ci = Registry::Instance().ByName(name)) {
            for (auto& c : n.obj->Components())
                if (c->Class() == ci && !c->IsDestroyed()) {
                    Node r;
                    r.kind = Node::Comp;
                    r.comp = c.get();
                    return r;
                }
            throw PathError(n.obj->Name() + " has no " + Q(name));
        }
        throw PathError(n.obj->Name() + " has no member " + Q(name));
    }
    case Node::Comp: {
        if (n.comp->IsDestroyed()) throw PathError("the component was destroyed");
        if (name == "gameObject") return FromValue(n.comp->gameObject());
        if (name == "enabled") {
            Node r;
            r.value = n.comp->Enabled();
            return r;
        }
        Value v;
        // Registered fields come before sibling classes, so a field hides a component class that
        // shares its name.
        if (Registry::Get(*n.comp, name, v)) return FromValue(v);
        // Sibling components by class name, as on a scene object.
        Node asObj;
        asObj.kind = Node::Object;
        asObj.obj = n.comp->gameObject();
        // The name must be a registered class before the step moves over to the object. Without
        // this test a mistyped or missing field such as position would quietly read the object's
        // own member.
        if (Registry::Instance().ByName(name)) return Member(asObj, name);
        throw PathError((n.comp->Class() ? n.comp->Class()->name : std::string("component")) +
                        " has no member " + Q(name));
    }
    case Node::Plain:
        if (name == "length" && n.value.IsArray()) {
            Node r;
            r.value = int(n.value.AsArray().size());
            return r;
        }
        throw PathError("cannot step into " + Q(name) + " of " + n.value.TypeName());
    }
    throw PathError("bad path");
}

// With a null last the whole path is followed. Otherwise the walk ends one step early and returns
// the owner, while last receives the final name with its indexes not yet applied: for A.b.c[1] the
// node is A.b, and last holds c with index 1.
PathResolver::Node PathResolver::Walk(const std::string& path, Step* last) {
    std::string head;
    std::vector<Step> steps = Parse(path, head);
    size_t used = 0;
    Node n = Root(head, steps, used);
    if (n.kind == Node::Static && steps.size() > 1 && last && steps.size() == 2) {
        *last = steps[1];
        return n;
    }
    // Root does not return an array, so an index on the first step that gets this far ends in the
    // error from Index.
    for (int i : steps[0].indexes) n = Index(n, i);
    size_t end = last ? steps.size() - 1 : steps.size();
    // A single step has no owner in front of it, so there is no member to write or call.
    if (last && steps.size() == 1) throw PathError("path " + Q(path) + " names no member");
    for (size_t k = used; k < end; ++k) {
        n = Member(n, steps[k].name);
        for (int i : steps[k].indexes) n = Index(n, i);
    }
    if (last) *last = steps.back();
    return n;
}

// Time or Scene alone ends in the default case, since neither has a value of its own.
json PathResolver::NodeJson(const Node& n) {
    switch (n.kind) {
    case Node::Object: return ToJson(Value(n.obj));
    case Node::Comp: return ToJson(Value(n.comp));
    case Node::Plain: return ToJson(n.value);
    default: throw PathError("the path names a class or group, not a value");
    }
}

json PathResolver::Get(const std::string& path) { return NodeJson(Walk(path, nullptr)); }

// Accepts a path that ends in null and returns an empty Value for it, so an unset reference is a
// valid answer. Numbers, strings and arrays are refused.
Value PathResolver::Reference(const std::string& path) {
    Node n = Walk(path, nullptr);
    if (n.kind == Node::Object) return Value(n.obj);
    if (n.kind == Node::Comp) return Value(n.comp);
    if (n.kind == Node::Plain && (n.value.IsNull())) return {};
    throw PathError(Q(path) + " is not a scene object or component");
}

// A component stands for the object it sits on. Unlike in Reference, a path ending in null is an
// error here.
GameObject* PathResolver::Object(const std::string& path) {
    Node n = Walk(path, nullptr);
    if (n.kind == Node::Object) return n.obj;
    if (n.kind == Node::Comp) return n.comp->gameObject();
    throw PathError(Q(path) + " is not a scene object");
}

// Finds the owner of the last step, then writes by the owner's kind. For an object's own members
// the value is converted before anything is touched, so a value of the wrong type leaves the
// object as it was.
void PathResolver::Set(const std::string& path, const Value& v) {
    Step last;
    Node n = Walk(path, &last);
    std::string err;
    // An indexed last step writes one element of an array member.
    auto writeWhole = [&](const std::function<Value()>& read, const std::function<void(const Value&)>& write) {
        if (last.indexes.empty()) return write(v);
        // Fields are read and written as a whole, so an element is changed in a copy that is then
        // written back: setting x[1] to 5 on [1, 2, 3] writes [1, 5, 3].
        Value whole = read();
        Value* cur = &whole;
        for (int i : last.indexes) {
            if (!cur->IsArray()) throw PathError("[" + std::to_string(i) + "] on something that is not an array");
            auto& a = std::get<Value::Array>(cur->v);
            // An index equal to the size is refused too, so a write can replace an element but not
            // append one.
            if (i < 0 || i >= int(a.size())) throw PathError("index " + std::to_string(i) + " is outside the array");
            cur = &a[size_t(i)];
        }
        *cur = v;
        write(whole);
    };
    switch (n.kind) {
    case Node::Static: {
        const FieldInfo* f = n.cls->Field(last.name);
        if (!f || !f->isStatic) throw PathError(n.cls->name + " has no static member " + Q(last.name));
        writeWhole([&] { return f->get(nullptr); },
                   [&](const Value& w) {
                       if (!f->set(nullptr, w, err)) throw PathError(Q(last.name) + ": " + err);
                   });
        return;
    }
    case Node::Object: {
        GameObject* g = n.obj;
        const std::string& m = last.name;
        if (m == "active") {
            bool b;
            if (!ValueConv<bool>::From(v, b, err)) throw PathError("active: " + err);
            g->SetActive(b);
        } else if (m == "localPosition" || m == "position") {
            Vec3 p;
            if (!ValueConv<Vec3>::From(v, p, err)) throw PathError(Q(m) + ": " + err);
            if (m == "position") g->transform().SetPosition(p);
            else g->transform().SetLocalPosition(p);
        } else if (m == "rotation") {
            Quat q;
            if (!ValueConv<Quat>::From(v, q, err)) throw PathError(Q(m) + ": " + err);
            g->transform().SetRotation(q);
        } else if (m == "euler") {
            Vec3 e;
            if (!ValueConv<Vec3>::From(v, e, err)) throw PathError(Q(m) + ": " + err);
            g->transform().SetEulerAngles(e);
        } else if (m == "scale") {
            Vec3 s;
            if (!ValueConv<Vec3>::From(v, s, err)) throw PathError(Q(m) + ": " + err);
            g->transform().SetLocalScale(s);
        } else if (m == "name" || m == "tag") {
            std::string s;
            if (!ValueConv<std::string>::From(v, s, err)) throw PathError(Q(m) + ": " + err);
            if (m == "name") g->SetName(s);
            else g->SetTag(s);
        } else {
            // Members such as parent, child, childCount and activeInHierarchy can be read through
            // a path but end up here when written.
            throw PathError(g->Name() + " has no writable member " + Q(m));
        }
        return;
    }
    case Node::Comp: {
        Component* c = n.comp;
        // Taken before the registry, just as in Member, so that reading and writing agree even on
        // a script with a field called enabled.
        if (last.name == "enabled") {
            bool b;
            if (!ValueConv<bool>::From(v, b, err)) throw PathError("enabled: " + err);
            c->SetEnabled(b);
            return;
        }
        // The read function runs only for a step with indexes; a plain write goes straight to the
        // registry.
        writeWhole(
            [&] {
                Value cur;
                if (!Registry::Get(*c, last.name, cur)) throw PathError("no member " + Q(last.name));
                return cur;
            },
            [&](const Value& w) {
                if (!Registry::Set(*c, last.name, w, &err)) throw PathError(Q(last.name) + ": " + err);
            });
        return;
    }
    case Node::Engine: {
        float scale = 0;
        // The type test must stand before AsNumber, so that a string or null is turned down
        // without being read as a number. Zero is allowed.
        if (n.engineName != "Time" || last.name != "timeScale" || !v.IsNumber() || v.AsNumber() < 0)
            throw PathError("only Time.timeScale can be written, with a number of at least 0");
        if (!ValueConv<float>::From(v, scale, err)) throw PathError("timeScale: " + err);
        Time::SetTimeScale(scale);
        return;
    }
    default:
        throw PathError("cannot write " + Q(last.name) + " there");
    }
}

// Finds the owner of the last step and picks the operation by name and number of arguments. The
// result stays an empty Value unless the operation fills it in.
Value PathResolver::Call(const std::string& path, const std::vector<Value>& args) {
    Step last;
    Node n = Walk(path, &last);
    std::string err;
    Value result;
    if (n.kind == Node::Static) {
        const OpInfo* o = nullptr;
        // Bound by reference because o keeps the address after the loop; a copy would leave it
        // dangling.
        for (auto& op : n.cls->ops)
            if (op.name == last.name && op.isStatic && op.arity == args.size()) o = &op;
        if (!o)
            throw PathError(n.cls->name + " has no static operation " + Q(last.name) + " taking " +
                            std::to_string(args.size()) + " argument(s)");
        if (!o->call(nullptr, args, result, err)) throw PathError(Q(err));
        return result;
    }
    if (n.kind == Node::Object && last.name != "") {
        // An operation named on an object runs on the first of its components that has it.
        for (auto& c : n.obj->Components())
            if (c->Class() && c->Class()->Op(last.name, args.size())) {
                // The search ends with this component: if the call fails, its error is reported
                // and later components are not tried.
                if (!Registry::Call(*c, last.name, args, &result, &err)) throw PathError(Q(err));
                return result;
            }
        throw PathError(n.obj->Name() + " has no operation " + Q(last.name));
    }
    // Plain values and the Time and Scene nodes stop here, as they have no operations.
    if (n.kind != Node::Comp) throw PathError(Q(path) + " is not an operation of a script");
    if (!Registry::Call(*n.comp, last.name, args, &result, &err)) throw PathError(Q(err));
    return result;
}

} // namespace cv
