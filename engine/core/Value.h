/*
 * Holds script data in one variant type and converts it to and from C++ field types. ValueConv is
 * specialised per field type: To wraps a field, while From checks the held type and its range,
 * then writes the field. A failed From returns false with a reason in err and leaves the target as
 * it was. Containers convert through the ValueConv of their element type, so nested types work and
 * an error names the element that failed.
 */
#pragma once
// A dynamically typed value: what the script registry reads, writes and passes to operations.
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/WebCompat.h"

namespace cv {

struct Value {
    using Array = std::vector<Value>;
    // The first alternative makes a default Value null. Object and component pointers are not
    // owned, so a Value must not be used after its target is destroyed.
    std::variant<std::monostate, bool, int64_t, double, std::string, GameObject*, Component*, Array> v;

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool b) : v(b) {}
    Value(int i) : v(int64_t{i}) {}
    Value(int64_t i) : v(i) {}
    Value(float f) : v(double{f}) {}
    Value(double d) : v(d) {}
    // Without this overload a string literal would pick the bool constructor, since pointer to
    // bool is a built-in conversion and beats the one to std::string. The pointer must not be
    // null.
    Value(const char* s) : v(std::string(s)) {}
    Value(std::string s) : v(std::move(s)) {}
    // A null pointer leaves the Value null, so IsObject and IsComponent are true only for a
    // non-null pointer when the Value was built here.
    Value(GameObject* g) { if (g) v = g; }
    Value(Component* c) { if (c) v = c; }
    Value(Array a) : v(std::move(a)) {}
    // Vectors and quaternions have no alternative of their own: they travel as arrays of 3 and 4
    // numbers.
    Value(Vec3 p) : v(Array{Value(p.x), Value(p.y), Value(p.z)}) {}
    Value(Quat q) : v(Array{Value(q.x), Value(q.y), Value(q.z), Value(q.w)}) {}

    bool IsNull() const { return std::holds_alternative<std::monostate>(v); }
    bool IsBool() const { return std::holds_alternative<bool>(v); }
    bool IsInt() const { return std::holds_alternative<int64_t>(v); }
    bool IsNumber() const { return IsInt() || std::holds_alternative<double>(v); }
    bool IsString() const { return std::holds_alternative<std::string>(v); }
    bool IsObject() const { return std::holds_alternative<GameObject*>(v); }
    bool IsComponent() const { return std::holds_alternative<Component*>(v); }
    bool IsArray() const { return std::holds_alternative<Array>(v); }
    // Check IsNumber first: std::get throws when the Value holds neither kind. Integers beyond
    // 2^53 can lose their last digits as a double.
    double AsNumber() const { return IsInt() ? double(std::get<int64_t>(v)) : std::get<double>(v); }
    const Array& AsArray() const { return std::get<Array>(v); }
    std::string TypeName() const;
};

namespace detail {
// Shortest text that reads back as `d`, for error messages.
inline std::string NumberText(double d) {
    // The longest such text has a sign, 17 digits, a point and an exponent like e+308, 24
    // characters in all. The result is not null-terminated, so the string is built up to r.ptr.
    char buf[32];
    auto r = compat::ToChars(buf, buf + sizeof buf, d);
    return std::string(buf, r.ptr);
}
} // namespace detail

// Conversion between C++ field types and Value. Returns false with a reason on a type mismatch.
template <class T, class = void>
struct ValueConv;

template <>
struct ValueConv<bool> {
    static Value To(bool b) { return b; }
    static bool From(const Value& v, bool& out, std::string& err) {
        // The comma form sets err and then returns false, with out untouched. Nothing is coerced:
        // the number 1 is not taken as true.
        if (!v.IsBool()) return err = "expected a bool, got " + v.TypeName(), false;
        out = std::get<bool>(v.v);
        return true;
    }
};
template <>
struct ValueConv<int> {
    static Value To(int i) { return i; }
    static bool From(const Value& v, int& out, std::string& err) {
        constexpr int64_t lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
        const std::string range = "an integer from " + std::to_string(lo) + " to " + std::to_string(hi);
        if (v.IsInt()) {
            int64_t i = std::get<int64_t>(v.v);
            // The range is checked in 64 bits, before the narrowing cast could change the value.
            if (i < lo || i > hi) return err = "expected " + range + ", got " + std::to_string(i), false;
            return out = int(i), true;
        }
        // Whole doubles are accepted, as a script number may arrive as 3.0: that gives 3, while
        // 3.5 is refused.
        if (v.IsNumber()) {
            // Checked as a double: converting one outside the target's range is undefined.
            double d = v.AsNumber();
            if (std::isfinite(d) && d != std::trunc(d))
                return err = "expected an integer, got a number with a fraction", false;
            // Written as a negated test so that NaN, for which both comparisons are false, is
            // refused too. Both limits are exact as doubles, so 2147483647.0 passes and
            // 2147483648.0 does not.
            if (!(d >= double(lo) && d <= double(hi)))
                return err = "expected " + range + ", got " + detail::NumberText(d), false;
            return out = int(d), true;
        }
        return err = "expected an integer, got " + v.TypeName(), false;
    }
};
template <class F>
struct ValueConv<F, std::enable_if_t<std::is_floating_point_v<F>>> {
    // Widening is exact, so a float field set to 0.1 reads back as about 0.100000001.
    static Value To(F f) { return double(f); }
    static bool From(const Value& v, F& out, std::string& err) {
        if (!v.IsNumber()) return err = "expected a number, got " + v.TypeName(), false;
        double d = v.AsNumber();
        if constexpr (std::is_same_v<F, float>) {
            // A finite number that rounds to infinity is refused; infinity and NaN given as such are kept.
            constexpr double limit = 0x1.ffffffp+127; // FLT_MAX plus half a unit in the last place
            // Below the limit a double rounds to FLT_MAX at most; at the limit the tie goes to
            // infinity, hence the strict comparison. So 3.4028235e38 is stored as FLT_MAX and
            // 3.5e38 is refused. A double field skips this check.
            if (std::isfinite(d) && !(std::fabs(d) < limit))
                return err = "expected a number a float can hold (up to about 3.4e38), got " +
                             detail::NumberText(d),
                       false;
        }
        out = F(d);
        return true;
    }
};
namespace detail {
// The numbers of an array as floats, each checked as a float field checks it.
inline bool ToFloats(const Value::Array& a, float* out, std::string& err) {
    // The caller must have checked the array's size, because out needs room for all its elements.
    // On failure part of out may already be written, so callers pass a scratch array.
    for (size_t i = 0; i < a.size(); ++i)
        if (!ValueConv<float>::From(a[i], out[i], err))
            return err = "element " + std::to_string(i) + ": " + err, false;
    return true;
}
} // namespace detail
template <>
struct ValueConv<std::string> {
    static Value To(const std::string& s) { return s; }
    static bool From(const Value& v, std::string& out, std::string& err) {
        if (!v.IsString()) return err = "expected a string, got " + v.TypeName(), false;
        out = std::get<std::string>(v.v);
        return true;
    }
};
template <>
struct ValueConv<GameObject*> {
    static Value To(GameObject* g) { return g; }
    static bool From(const Value& v, GameObject*& out, std::string& err) {
        // Null is a valid value and clears the reference.
        if (v.IsNull()) return out = nullptr, true;
        if (v.IsObject()) return out = std::get<GameObject*>(v.v), true;
        // A component stands for the object it sits on, so either kind of reference can fill an
        // object field.
        if (v.IsComponent()) return out = std::get<Component*>(v.v)->gameObject(), true;
        return err = "expected a scene object, got " + v.TypeName(), false;
    }
};
template <class C>
struct ValueConv<C*, std::enable_if_t<std::is_base_of_v<Component, C>>> {
    // The cast to the base picks the Component* constructor; a null c becomes a null Value.
    static Value To(C* c) { return static_cast<Component*>(c); }
    static bool From(const Value& v, C*& out, std::string& err) {
        if (v.IsNull()) return out = nullptr, true;
        C* c = nullptr;
        // A component must be a C or derived from it, otherwise dynamic_cast gives null. For an
        // object its component of type C is looked up, and having none is an error, unlike an
        // explicit null.
        if (v.IsComponent()) c = dynamic_cast<C*>(std::get<Component*>(v.v));
        else if (v.IsObject()) c = std::get<GameObject*>(v.v)->template GetComponent<C>();
        if (!c) return err = "expected a component of the field's type, got " + v.TypeName(), false;
        out = c;
        return true;
    }
};
template <>
struct ValueConv<Vec3> {
    static Value To(Vec3 p) { return p; }
    static bool From(const Value& v, Vec3& out, std::string& err) {
        if (!v.IsArray() || v.AsArray().size() != 3) return err = "expected [x,y,z]", false;
        // Checked ahead of ToFloats so that a wrong element type reports the expected shape;
        // ToFloats then fails only on numbers too large for a float.
        for (auto& e : v.AsArray())
            if (!e.IsNumber()) return err = "expected [x,y,z] of numbers", false;
        float c[3];
        if (!detail::ToFloats(v.AsArray(), c, err)) return false;
        out = {c[0], c[1], c[2]};
        return true;
    }
};
template <>
struct ValueConv<Quat> {
    static Value To(Quat q) { return q; }
    static bool From(const Value& v, Quat& out, std::string& err) {
        if (!v.IsArray() || v.AsArray().size() != 4) return err = "expected [x,y,z,w]", false;
        for (auto& e : v.AsArray())
            if (!e.IsNumber()) return err = "expected [x,y,z,w] of numbers", false;
        float c[4];
        if (!detail::ToFloats(v.AsArray(), c, err)) return false;
        // Stored at unit length, so what is read back can differ from what was written: [0,0,0,2]
        // becomes [0,0,0,1].
        out = Quat{c[0], c[1], c[2], c[3]}.Normalized();
        return true;
    }
};
template <class E>
struct ValueConv<std::vector<E>> {
    static Value To(const std::vector<E>& xs) {
        Value::Array a;
        for (auto& x : xs) a.push_back(ValueConv<E>::To(x));
        return a;
    }
    static bool From(const Value& v, std::vector<E>& out, std::string& err) {
        if (!v.IsArray()) return err = "expected an array, got " + v.TypeName(), false;
        // Filled apart and moved into out at the end, so a bad element does not leave the field
        // half changed.
        std::vector<E> tmp(v.AsArray().size());
        for (size_t i = 0; i < tmp.size(); ++i) {
            E e{};
            // Nested arrays prefix each level, giving messages such as "element 2: element 0:
            // expected a number, got ...".
            if (!ValueConv<E>::From(v.AsArray()[i], e, err)) return err = "element " + std::to_string(i) + ": " + err, false;
            tmp[i] = std::move(e);
        }
        out = std::move(tmp);
        return true;
    }
};
template <class E, size_t N>
struct ValueConv<std::array<E, N>> {
    static Value To(const std::array<E, N>& xs) {
        Value::Array a;
        for (auto& x : xs) a.push_back(ValueConv<E>::To(x));
        return a;
    }
    static bool From(const Value& v, std::array<E, N>& out, std::string& err) {
        // The size is part of the type, so a shorter or longer array is refused rather than padded
        // or cut.
        if (!v.IsArray() || v.AsArray().size() != N)
            return err = "expected an array of " + std::to_string(N) + " elements", false;
        std::array<E, N> tmp{};
        for (size_t i = 0; i < N; ++i)
            if (!ValueConv<E>::From(v.AsArray()[i], tmp[i], err)) return err = "element " + std::to_string(i) + ": " + err, false;
        out = std::move(tmp);
        return true;
    }
};
// Reward actions and other callables are not data: they read as a bool "is set" and cannot be written.
template <>
struct ValueConv<std::function<void()>> {
    static Value To(const std::function<void()>& f) { return bool(f); }
    static bool From(const Value& v, std::function<void()>& out, std::string& err) {
        // Null is the one value accepted, and it clears the action.
        if (v.IsNull()) return out = nullptr, true;
        return err = "an action cannot be set from outside", false;
    }
};

} // namespace cv
