/*
 * Keeps one ClassInfo per C++ type and uses it to read, write and call members of a live component
 * by name. Add fills the tables during registration; later Get, Set and Call ask the target for
 * its ClassInfo, search it for the member and run the stored function. Failure is reported as
 * false rather than thrown by the lookup.
 */
#include "engine/core/Registry.h"

namespace cv {

const FieldInfo* ClassInfo::Field(const std::string& n) const {
    for (auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

// The argument count is part of the key, so overloads with different counts can share a name; with
// equal counts the first registered wins.
const OpInfo* ClassInfo::Op(const std::string& n, size_t arity) const {
    for (auto& o : ops)
        if (o.name == n && o.arity == arity) return &o;
    return nullptr;
}

bool ClassInfo::HasOp(const std::string& n) const {
    for (auto& o : ops)
        if (o.name == n) return true;
    return false;
}

Registry& Registry::Instance() {
    // Built on first use, because registrations run from static initializers whose order across
    // .cpp files is not fixed.
    static Registry r;
    return r;
}

ClassInfo& Registry::Add(const std::string& name, std::type_index type) {
    // Adding a type again returns its existing entry under the first name; the new name is not
    // indexed.
    if (auto it = byType_.find(type); it != byType_.end()) return *it->second;
    auto info = std::make_unique<ClassInfo>();
    info->name = name;
    info->type = type;
    // The ClassInfo lives on the heap, so this pointer and the returned reference survive growth
    // of classes_.
    ClassInfo* raw = info.get();
    classes_.push_back(std::move(info));
    byName_[name] = raw;
    byType_[type] = raw;
    return *raw;
}

const ClassInfo* Registry::ByName(const std::string& name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second;
}

const ClassInfo* Registry::ByType(std::type_index type) const {
    auto it = byType_.find(type);
    return it == byType_.end() ? nullptr : it->second;
}

std::vector<const ClassInfo*> Registry::All() const {
    std::vector<const ClassInfo*> out;
    for (auto& c : classes_) out.push_back(c.get());
    return out;
}

void Registry::ResetAllStatics() const {
    for (auto& c : classes_)
        if (c->resetStatics) c->resetStatics();
}

bool Registry::Call(Component& target, const std::string& op, const std::vector<Value>& args, Value* result,
                    std::string* err) {
    std::string e;
    Value r;
    const ClassInfo* ci = target.Class();
    const OpInfo* o = ci ? ci->Op(op, args.size()) : nullptr;
    if (!o) {
        // Tells a wrong argument count apart from an unknown name.
        e = ci && ci->HasOp(op) ? "operation " + op + " takes a different number of arguments"
                                : "no operation " + op + " on " + (ci ? ci->name : std::string("this component"));
        if (err) *err = e;
        return false;
    }
    bool ok = o->call(&target, args, r, e);
    // Both outputs are written whether or not the call succeeded, so old text in *err is replaced
    // on success too.
    if (result) *result = r;
    if (err) *err = e;
    return ok;
}

bool Registry::Get(Component& target, const std::string& field, Value& out) {
    const ClassInfo* ci = target.Class();
    if (!ci) return false;
    if (auto* f = ci->Field(field)) {
        out = f->get(&target);
        return true;
    }
    // Registered fields come first; the run-time lookup sees only names that are not among them.
    return ci->dynamicGet && ci->dynamicGet(&target, field, out);
}

bool Registry::Set(Component& target, const std::string& field, const Value& v, std::string* err) {
    const ClassInfo* ci = target.Class();
    // This reason stands when nothing handles the name; a setter that fails can replace it with
    // its own.
    std::string e = "no field " + field;
    bool ok = false;
    if (ci) {
        if (auto* f = ci->Field(field)) ok = f->set(&target, v, e);
        else if (ci->dynamicSet) ok = ci->dynamicSet(&target, field, v, e);
    }
    if (!ok && err) *err = e;
    return ok;
}

std::string Value::TypeName() const {
    // The cases follow the order of the alternatives in v, so reordering those means changing this
    // list.
    switch (v.index()) {
    case 0: return "null";
    case 1: return "a bool";
    case 2: return "an integer";
    case 3: return "a number";
    case 4: return "a string";
    case 5: return "a scene object";
    case 6: return "a component";
    default: return "an array";
    }
}

} // namespace cv
