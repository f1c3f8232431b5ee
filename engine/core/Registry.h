/*
 * Turns typed C++ members into entries that are found by name and exchange Value objects.
 * CV_REGISTER_CLASS runs a ClassBuilder during static initialization; the builder obtains the
 * ClassInfo from Registry and appends fields and operations to it. Each entry wraps a member or
 * function in a closure that converts through ValueConv, and Registry later runs those closures on
 * a component. Closures for instance members cast the Component to T unchecked, so an entry may be
 * used only with a component of the class it was registered on.
 */
#pragma once
// The script registry: each class registers its name, fields and operations under the game's own names, next
// to the class (CV_REGISTER_CLASS in its .cpp). Scene builders wire and bind through it; the driver reads,
// writes and calls through it.
#include <any>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <typeindex>
#include <vector>

#include "engine/core/Value.h"

namespace cv {

// ClassBuilder fills both get and set even for read-only members, whose set refuses with a reason,
// so Registry::Set can call set without looking at writable. Static fields ignore the component
// argument.
struct FieldInfo {
    std::string name;
    bool isStatic = false;
    bool writable = true;
    std::function<Value(Component*)> get;
    std::function<bool(Component*, const Value&, std::string&)> set;
};

// call reads exactly arity arguments without checking how many it was given; Registry::Call meets
// that by choosing the entry by argument count.
struct OpInfo {
    std::string name;
    bool isStatic = false;
    size_t arity = 0;
    std::function<bool(Component*, const std::vector<Value>&, Value&, std::string&)> call;
    // The member function it calls, when it calls one: what a typed binding is matched against.
    std::any member;
};

// Field and Op return pointers into these vectors, so registering more members on the class can
// invalidate pointers obtained earlier.
struct ClassInfo {
    std::string name;
    std::type_index type = typeid(void);
    int priority = 0;
    std::vector<FieldInfo> fields;
    std::vector<OpInfo> ops;
    std::function<void()> resetStatics;
    // Members looked up by name at run time (an animator's parameters, for example).
    std::function<bool(Component*, const std::string&, Value&)> dynamicGet;
    std::function<bool(Component*, const std::string&, const Value&, std::string&)> dynamicSet;

    const FieldInfo* Field(const std::string& n) const;
    const OpInfo* Op(const std::string& n, size_t arity) const;
    bool HasOp(const std::string& n) const;
};

class Registry {
  public:
    static Registry& Instance();
    ClassInfo& Add(const std::string& name, std::type_index type);
    const ClassInfo* ByName(const std::string& name) const;
    const ClassInfo* ByType(std::type_index type) const;
    std::vector<const ClassInfo*> All() const;
    // A fresh launch: every class's static state back to its start value.
    void ResetAllStatics() const;

    // Calls a registered operation by name on a component; false with a reason when it cannot.
    static bool Call(Component& target, const std::string& op, const std::vector<Value>& args, Value* result,
                     std::string* err);
    // Has no error text: false means that neither a registered field nor dynamicGet supplied the
    // name.
    static bool Get(Component& target, const std::string& field, Value& out);
    static bool Set(Component& target, const std::string& field, const Value& v, std::string* err);

  private:
    // Owns the entries; the two maps only borrow pointers into it.
    std::vector<std::unique_ptr<ClassInfo>> classes_;
    std::map<std::string, ClassInfo*> byName_;
    std::map<std::type_index, ClassInfo*> byType_;
};

// The operation registered on class T that calls member function `fn`, or null when none does (or T is not
// registered). `fn` may be a member of a base of T.
template <class T, class C, class F> const OpInfo* OpForMember(F C::*fn) {
    static_assert(std::is_function_v<F>, "an operation is a member function");
    static_assert(std::is_base_of_v<C, T>, "the member must belong to the target's class");
    const ClassInfo* info = Registry::Instance().ByType(typeid(T));
    if (!info) return nullptr;
    // any_cast needs the exact type, and Op stores pointers typed on T, so a base member's pointer
    // is converted to that form first. Constness is part of F, so a const function never matches a
    // non-const one.
    F T::*own = fn;
    for (const OpInfo& o : info->ops)
        if (const auto* m = std::any_cast<F T::*>(&o.member); m && *m == own) return &o;
    return nullptr;
}

namespace detail {
// A const std::string& parameter becomes a plain std::string, so the argument tuple owns its
// values for the length of the call.
template <class A> using Plain = std::remove_cv_t<std::remove_reference_t<A>>;

// Fills out from in, position by position. in must hold at least as many values as there are
// parameters, since in[I] is not bounds-checked.
template <class... A, size_t... I>
bool ConvertArgs(const std::vector<Value>& in, std::tuple<Plain<A>...>& out, std::string& err,
                 std::index_sequence<I...>) {
    // The fold runs left to right and stops converting at the first failure. If the second of
    // three arguments fails, err starts with "argument 2: " and the third is not looked at.
    bool ok = true;
    ((ok = ok && (ValueConv<Plain<A>>::From(in[I], std::get<I>(out), err) ||
                  (err = "argument " + std::to_string(I + 1) + ": " + err, false))),
     ...);
    return ok;
}

// Runs f on the converted arguments and stores its return as a Value. A void return has nothing to
// convert, hence the compile-time branch and the null result. The arguments are the tuple's own
// elements, so a function that changes one through a reference does not change the caller's Value
// list.
template <class R, class F, class Tuple> bool Invoke(F&& f, Tuple& t, Value& result) {
    if constexpr (std::is_void_v<R>) {
        std::apply(f, t);
        result = Value{};
    } else {
        result = ValueConv<Plain<R>>::To(std::apply(f, t));
    }
    return true;
}
} // namespace detail

// Each call writes straight into the registry's entry and returns the builder for chaining; there
// is no closing step.
template <class T> class ClassBuilder {
  public:
    explicit ClassBuilder(const char* name) : info_(Registry::Instance().Add(name, typeid(T))) {}

    ClassBuilder& Priority(int p) {
        info_.priority = p;
        return *this;
    }
    ClassBuilder& ResetStatics(std::function<void()> f) {
        info_.resetStatics = std::move(f);
        return *this;
    }

    template <class M> ClassBuilder& Field(const char* name, M T::*member) {
        FieldInfo f;
        f.name = name;
        f.get = [member](Component* c) { return ValueConv<M>::To(static_cast<T*>(c)->*member); };
        f.set = [member](Component* c, const Value& v, std::string& err) {
            // Converting into a temporary first leaves the field untouched when the value has the
            // wrong type. M must be default-constructible for this.
            M tmp{};
            if (!ValueConv<M>::From(v, tmp, err)) return false;
            static_cast<T*>(c)->*member = std::move(tmp);
            return true;
        };
        info_.fields.push_back(std::move(f));
        return *this;
    }

    // The closures keep ptr itself, so it must point at storage that lasts as long as the
    // registry, such as a static member.
    template <class M> ClassBuilder& Static(const char* name, M* ptr) {
        FieldInfo f;
        f.name = name;
        f.isStatic = true;
        f.get = [ptr](Component*) { return ValueConv<M>::To(*ptr); };
        f.set = [ptr](Component*, const Value& v, std::string& err) {
            M tmp{};
            if (!ValueConv<M>::From(v, tmp, err)) return false;
            *ptr = std::move(tmp);
            return true;
        };
        info_.fields.push_back(std::move(f));
        return *this;
    }

    // A read-only or read-write property computed by functions of the object.
    template <class G> ClassBuilder& Getter(const char* name, G getter) {
        FieldInfo f;
        f.name = name;
        f.writable = false;
        // Builds the Value directly instead of through ValueConv, so the getter must return
        // something a Value can be constructed from.
        f.get = [getter](Component* c) { return Value(getter(*static_cast<T*>(c))); };
        f.set = [](Component*, const Value&, std::string& err) {
            // The comma stores the reason and then yields false as the result.
            return err = "the member is read-only", false;
        };
        info_.fields.push_back(std::move(f));
        return *this;
    }
    // X is the type exchanged with scripts and must be named by the caller, as it cannot be
    // deduced from the two functions. The setter's own return value is ignored: set succeeds once
    // the conversion does.
    template <class X, class G, class S> ClassBuilder& Property(const char* name, G getter, S setter) {
        FieldInfo f;
        f.name = name;
        f.get = [getter](Component* c) { return ValueConv<X>::To(getter(*static_cast<T*>(c))); };
        f.set = [setter](Component* c, const Value& v, std::string& err) {
            X tmp{};
            if (!ValueConv<X>::From(v, tmp, err)) return false;
            setter(*static_cast<T*>(c), tmp);
            return true;
        };
        info_.fields.push_back(std::move(f));
        return *this;
    }

    // Arity is the full parameter count. A member pointer carries no default arguments, so callers
    // by name must pass every one.
    template <class R, class... A> ClassBuilder& Op(const char* name, R (T::*fn)(A...)) {
        OpInfo o;
        o.name = name;
        o.arity = sizeof...(A);
        o.call = [fn](Component* c, const std::vector<Value>& args, Value& result, std::string& err) {
            std::tuple<detail::Plain<A>...> t;
            if (!detail::ConvertArgs<A...>(args, t, err, std::index_sequence_for<A...>{})) return false;
            T* self = static_cast<T*>(c);
            // The explicit -> R keeps a reference return a reference; without it the lambda would
            // return a copy.
            return detail::Invoke<R>([self, fn](auto&&... a) -> R { return (self->*fn)(a...); }, t, result);
        };
        o.member = fn;
        info_.ops.push_back(std::move(o));
        return *this;
    }
    // Const member functions have a different pointer type and need their own overload; its steps
    // must stay the same as the one above.
    template <class R, class... A> ClassBuilder& Op(const char* name, R (T::*fn)(A...) const) {
        OpInfo o;
        o.name = name;
        o.arity = sizeof...(A);
        o.call = [fn](Component* c, const std::vector<Value>& args, Value& result, std::string& err) {
            std::tuple<detail::Plain<A>...> t;
            if (!detail::ConvertArgs<A...>(args, t, err, std::index_sequence_for<A...>{})) return false;
            T* self = static_cast<T*>(c);
            return detail::Invoke<R>([self, fn](auto&&... a) -> R { return (self->*fn)(a...); }, t, result);
        };
        o.member = fn;
        info_.ops.push_back(std::move(o));
        return *this;
    }
    // Leaves member empty, so OpForMember cannot find a static operation; it is reachable by name
    // only.
    template <class R, class... A> ClassBuilder& StaticOp(const char* name, R (*fn)(A...)) {
        OpInfo o;
        o.name = name;
        o.isStatic = true;
        o.arity = sizeof...(A);
        o.call = [fn](Component*, const std::vector<Value>& args, Value& result, std::string& err) {
            std::tuple<detail::Plain<A>...> t;
            if (!detail::ConvertArgs<A...>(args, t, err, std::index_sequence_for<A...>{})) return false;
            return detail::Invoke<R>(fn, t, result);
        };
        info_.ops.push_back(std::move(o));
        return *this;
    }
    // Replaces both handlers at once. Either may be empty, since Get and Set test them before
    // calling.
    ClassBuilder&
    Dynamic(std::function<bool(Component*, const std::string&, Value&)> get,
            std::function<bool(Component*, const std::string&, const Value&, std::string&)> set) {
        info_.dynamicGet = std::move(get);
        info_.dynamicSet = std::move(set);
        return *this;
    }

  private:
    ClassInfo& info_;
};

} // namespace cv

// The block written after the macro becomes the body of cvRegister_T; it is declared first because
// the static bool's initializer calls it. T is pasted into identifiers and turned into the
// registered name, so it must be a plain class name without a namespace qualifier.
#define CV_REGISTER_CLASS(T)                                                                                 \
    static void cvRegister_##T(::cv::ClassBuilder<T>& r);                                                    \
    [[maybe_unused]] static const bool cvRegistered_##T = [] {                                               \
        ::cv::ClassBuilder<T> b(#T);                                                                         \
        cvRegister_##T(b);                                                                                   \
        return true;                                                                                         \
    }();                                                                                                     \
    static void cvRegister_##T([[maybe_unused]] ::cv::ClassBuilder<T>& r)
