#include "game/scenes/content/JsonCheck.h"

#include "game/scenes/content/ContentError.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

namespace cv::content {

JsonCheck::JsonCheck(const nlohmann::json& value, const std::string& file, std::string pointer)
    : value_(&value), file_(&file), pointer_(std::move(pointer)) {}

std::string JsonCheck::ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw ContentError(path, "", std::string("cannot open the file (") + std::strerror(errno) + ")");
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) throw ContentError(path, "", "cannot read the file");
    return text.str();
}

nlohmann::json JsonCheck::ParseText(std::string_view text, const std::string& file) {
    try {
        return nlohmann::json::parse(text.begin(), text.end());
    } catch (const nlohmann::json::parse_error& e) {
        // e.byte is one past the offending character; count lines up to it.
        std::size_t end = e.byte == 0 ? 0 : std::min<std::size_t>(e.byte - 1, text.size());
        std::size_t line = 1, column = 1;
        for (std::size_t i = 0; i < end; ++i) {
            if (text[i] == '\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
        std::string what = e.what();
        // Keep the parser's own explanation, without its internal prefix.
        auto colon = what.find("syntax error");
        throw ContentError::Syntax(file, line, column,
                                   "not valid JSON (" +
                                       (colon == std::string::npos ? what : what.substr(colon)) + ")");
    }
}

void JsonCheck::Fail(const std::string& reason) const {
    throw ContentError(*file_, pointer_, reason);
}

std::string JsonCheck::Escape(std::string_view key) {
    std::string out;
    for (char c : key) {
        if (c == '~')
            out += "~0";
        else if (c == '/')
            out += "~1";
        else
            out += c;
    }
    return out;
}

std::string JsonCheck::Describe(const nlohmann::json& v) {
    switch (v.type()) {
    case nlohmann::json::value_t::null:
        return "null";
    case nlohmann::json::value_t::boolean:
        return v.get<bool>() ? "true" : "false";
    case nlohmann::json::value_t::string:
        return "the string " + v.dump();
    case nlohmann::json::value_t::array:
        return "an array of " + std::to_string(v.size()) + " items";
    case nlohmann::json::value_t::object:
        return "an object";
    case nlohmann::json::value_t::discarded:
        return "nothing";
    default:
        return "the number " + v.dump();
    }
}

JsonCheck JsonCheck::Child(std::string_view token, const nlohmann::json& value) const {
    return JsonCheck(value, *file_, pointer_ + "/" + Escape(token));
}

const JsonCheck& JsonCheck::Object(std::initializer_list<std::string_view> allowed) const {
    if (!value_->is_object()) Fail("expected an object, found " + Describe(*value_));
    for (const auto& [key, value] : value_->items()) {
        bool known = false;
        for (auto a : allowed)
            known = known || a == key;
        if (!known) {
            std::string list;
            for (auto a : allowed)
                list += (list.empty() ? "" : ", ") + std::string(a);
            Child(key, value).Fail("unknown field \"" + key + "\" (expected one of: " + list + ")");
        }
    }
    return *this;
}

std::vector<std::pair<std::string, JsonCheck>> JsonCheck::Members() const {
    if (!value_->is_object()) Fail("expected an object, found " + Describe(*value_));
    std::vector<std::pair<std::string, JsonCheck>> out;
    for (const auto& [key, value] : value_->items())
        out.emplace_back(key, Child(key, value));
    return out;
}

JsonCheck JsonCheck::Field(std::string_view key) const {
    if (!value_->is_object()) Fail("expected an object, found " + Describe(*value_));
    auto it = value_->find(key);
    if (it == value_->end()) {
        JsonCheck(*value_, *file_, pointer_ + "/" + Escape(key))
            .Fail("missing required field \"" + std::string(key) + "\"");
    }
    return Child(key, *it);
}

bool JsonCheck::Has(std::string_view key) const {
    return value_->is_object() && value_->contains(key);
}

std::vector<JsonCheck> JsonCheck::Items(std::size_t minSize, std::size_t maxSize) const {
    if (!value_->is_array()) Fail("expected an array, found " + Describe(*value_));
    std::size_t n = value_->size();
    if (n < minSize || n > maxSize) {
        std::string want = minSize == maxSize    ? std::to_string(minSize)
                           : maxSize == SIZE_MAX ? "at least " + std::to_string(minSize)
                                                 : std::to_string(minSize) + " to " + std::to_string(maxSize);
        Fail("expected an array of " + want + " items, found " + std::to_string(n));
    }
    std::vector<JsonCheck> out;
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
        out.push_back(Child(std::to_string(i), (*value_)[i]));
    return out;
}

std::string JsonCheck::String() const {
    if (!value_->is_string()) Fail("expected a string, found " + Describe(*value_));
    return value_->get<std::string>();
}

std::string JsonCheck::Text() const {
    std::string s = String();
    if (s.empty()) Fail("expected a non-empty string, found an empty one");
    return s;
}

std::string JsonCheck::OneOf(std::initializer_list<std::string_view> choices) const {
    std::string s = String();
    std::string list;
    for (auto c : choices) {
        if (c == s) return s;
        list += (list.empty() ? "\"" : ", \"") + std::string(c) + "\"";
    }
    Fail("expected one of " + list + ", found " + Describe(*value_));
}

bool JsonCheck::Bool() const {
    if (!value_->is_boolean()) Fail("expected true or false, found " + Describe(*value_));
    return value_->get<bool>();
}

float JsonCheck::Number() const {
    if (!value_->is_number()) Fail("expected a number, found " + Describe(*value_));
    double d = value_->get<double>();
    if (!std::isfinite(d) || std::fabs(d) > 3.0e38) Fail("expected a finite number, found " + value_->dump());
    return static_cast<float>(d);
}

float JsonCheck::Number(float lo, float hi) const {
    float v = Number();
    if (v < lo || v > hi) {
        std::ostringstream m;
        m << "expected a number from " << lo << " to " << hi << ", found " << value_->dump();
        Fail(m.str());
    }
    return v;
}

float JsonCheck::Positive() const {
    float v = Number();
    if (!(v > 0)) Fail("expected a number greater than 0, found " + value_->dump());
    return v;
}

float JsonCheck::NonNegative() const {
    float v = Number();
    if (v < 0) Fail("expected a number of 0 or more, found " + value_->dump());
    return v;
}

int JsonCheck::Int(int lo, int hi) const {
    if (!value_->is_number_integer() && !value_->is_number_unsigned()) {
        Fail("expected a whole number, found " + Describe(*value_));
    }
    auto v = value_->get<long long>();
    if (v < lo || v > hi) {
        Fail("expected a whole number from " + std::to_string(lo) + " to " + std::to_string(hi) + ", found " +
             std::to_string(v));
    }
    return static_cast<int>(v);
}

std::array<float, 3> JsonCheck::Vec3() const {
    if (!value_->is_array() || value_->size() != 3) {
        Fail("expected three numbers [x, y, z], found " + Describe(*value_));
    }
    auto items = Items(3, 3);
    return {items[0].Number(), items[1].Number(), items[2].Number()};
}

std::array<float, 3> JsonCheck::Size3() const {
    if (!value_->is_array() || value_->size() != 3) {
        Fail("expected three sizes [x, y, z], found " + Describe(*value_));
    }
    auto items = Items(3, 3);
    return {items[0].Positive(), items[1].Positive(), items[2].Positive()};
}

std::array<float, 3> JsonCheck::Colour() const {
    if (!value_->is_array() || value_->size() != 3) {
        Fail("expected a colour [r, g, b], found " + Describe(*value_));
    }
    auto items = Items(3, 3);
    return {items[0].Number(0, 1), items[1].Number(0, 1), items[2].Number(0, 1)};
}

} // namespace cv::content
