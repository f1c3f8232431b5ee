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

namespace {

using nlohmann::json;

// Builds the document like nlohmann's own reader, but keeps where a failure happened (its reader drops
// the position of anything but a syntax error) and refuses nesting that later recursive copies,
// comparisons and merges could not survive.
class Builder final : public nlohmann::json_sax<json> {
  public:
    enum class Failure { None, Syntax, Value, TooDeep };

    explicit Builder(json& root) : root_(root) {}

    bool null() override { return Put(nullptr); }
    bool boolean(bool v) override { return Put(v); }
    bool number_integer(number_integer_t v) override { return Put(v); }
    bool number_unsigned(number_unsigned_t v) override { return Put(v); }
    bool number_float(number_float_t v, const string_t&) override { return Put(v); }
    bool string(string_t& v) override { return Put(std::move(v)); }
    bool binary(binary_t& v) override { return Put(json::binary(std::move(v))); }
    bool start_object(std::size_t) override { return Open(json::object()); }
    bool start_array(std::size_t) override { return Open(json::array()); }
    bool key(string_t& k) override {
        open_.back().key = std::move(k);
        return true;
    }
    bool end_object() override { return Close(); }
    bool end_array() override { return Close(); }

    bool parse_error(std::size_t position, const std::string& token,
                     const nlohmann::json::exception& ex) override {
        failure = ex.id >= 100 && ex.id < 200 ? Failure::Syntax : Failure::Value;
        id = ex.id;
        byte = position;
        lastToken = token;
        message = ex.what();
        pointer = Pointer();
        return false;
    }

    Failure failure = Failure::None;
    int id = 0;
    std::size_t byte = 0;
    std::string lastToken, message, pointer;

  private:
    struct Level {
        json* value;
        std::string key; // of the member being read, in an object
    };

    // The pointer of the value about to be stored.
    std::string Pointer() const {
        std::string p;
        for (std::size_t i = 0; i < open_.size(); ++i) {
            const Level& o = open_[i];
            if (o.value->is_object()) {
                p += "/" + JsonCheck::Escape(o.key);
            } else {
                // An enclosing array's last element is the container still being read.
                std::size_t n = o.value->size();
                p += "/" + std::to_string(i + 1 < open_.size() ? n - 1 : n);
            }
        }
        return p;
    }

    json* Slot() {
        if (open_.empty()) return &root_;
        Level& o = open_.back();
        if (o.value->is_array()) {
            o.value->push_back(nullptr);
            return &o.value->back();
        }
        return &(*o.value)[o.key];
    }

    bool Put(json v) {
        *Slot() = std::move(v);
        return true;
    }

    bool Open(json container) {
        if (open_.size() >= static_cast<std::size_t>(JsonCheck::kMaxDepth)) {
            failure = Failure::TooDeep;
            pointer = Pointer();
            return false;
        }
        json* slot = Slot();
        *slot = std::move(container);
        open_.push_back({slot, {}});
        return true;
    }

    bool Close() {
        open_.pop_back();
        return true;
    }

    json& root_;
    std::vector<Level> open_;
};

// The library's explanation without its "[json.exception.kind.N] " prefix.
std::string Explanation(const std::string& what) {
    auto close = what.find("] ");
    return what.starts_with("[json.exception.") && close != std::string::npos ? what.substr(close + 2) : what;
}

} // namespace

nlohmann::json JsonCheck::ParseText(std::string_view text, const std::string& file) {
    json doc;
    Builder builder(doc);
    try {
        if (json::sax_parse(text.begin(), text.end(), &builder)) return doc;
    } catch (const nlohmann::json::exception& e) {
        throw ContentError(file, "", "cannot be read (" + Explanation(e.what()) + ")");
    }
    switch (builder.failure) {
    case Builder::Failure::TooDeep:
        throw ContentError(file, builder.pointer,
                           "values nested deeper than " + std::to_string(kMaxDepth) +
                               " levels are not accepted");
    case Builder::Failure::Value:
        if (builder.id == 406) { // a number beyond double's range
            throw ContentError(file, builder.pointer,
                               "the number " + builder.lastToken + " is too large to be read");
        }
        throw ContentError(file, builder.pointer, "cannot be read (" + Explanation(builder.message) + ")");
    default:
        break;
    }
    // A syntax error. Its byte is one past the offending character; count lines up to it.
    std::size_t end = builder.byte == 0 ? 0 : std::min<std::size_t>(builder.byte - 1, text.size());
    std::size_t line = 1, column = 1;
    for (std::size_t i = 0; i < end; ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    const std::string& what = builder.message;
    // Keep the parser's own explanation, without its internal prefix.
    auto colon = what.find("syntax error");
    throw ContentError::Syntax(file, line, column,
                               "not valid JSON (" + (colon == std::string::npos ? what : what.substr(colon)) +
                                   ")");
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
