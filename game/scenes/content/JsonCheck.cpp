/*
 * Reads a content file into memory, parses it and gives checked access to its values. ReadFile
 * returns the raw text, ParseText feeds it through a builder that remembers where it stands in the
 * document, and a JsonCheck wraps the result. Each step down to a member or an item makes a new
 * view with a longer pointer, so a failed check can name the exact place. All failures found here
 * are thrown as ContentError, and nothing is repaired or defaulted.
 */
#include "game/scenes/content/JsonCheck.h"

#include "game/scenes/content/ContentError.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>

#include "engine/core/Excerpt.h"

namespace cv::content {

// Only addresses of the value and the file name are kept, so both must outlive this view and the
// views made from it; the pointer text is its own copy.
JsonCheck::JsonCheck(const nlohmann::json& value, const std::string& file, std::string pointer)
    : value_(&value), file_(&file), pointer_(std::move(pointer)) {}

std::string JsonCheck::ReadFile(const std::string& path) {
    // Not blocking on a FIFO, and not handed to any program the game starts.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        throw ContentError(path, "", std::string("cannot open the file (") + std::strerror(errno) + ")");
    // Closes the descriptor on every way out, including the throws below.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    // Asks about the open descriptor and not the path, so the answer concerns the very file that
    // is read below.
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        throw ContentError(path, "", std::string("cannot read the file (") + std::strerror(errno) + ")");
    // Opening a folder for reading succeeds, so it has to be told apart here; it gets its own,
    // plainer message.
    if (S_ISDIR(st.st_mode)) throw ContentError(path, "", "is a folder, not a file");
    if (!S_ISREG(st.st_mode))
        throw ContentError(path, "", "is not a regular file (a device, pipe or socket)");
    const auto limit = static_cast<off_t>(kMaxFileBytes);
    auto tooLarge = [&](std::uintmax_t bytes) {
        return ContentError(path, "",
                            "is " + std::to_string(bytes) + " bytes long; at most " +
                                std::to_string(kMaxFileBytes) + " bytes are accepted");
    };
    if (st.st_size > limit) throw tooLarge(static_cast<std::uintmax_t>(st.st_size));
    // One byte more than the limit, so that a file that grows while it is read is still caught.
    std::string text(static_cast<std::size_t>(st.st_size) + 1, '\0');
    std::size_t got = 0;
    for (;;) {
        // A read into zero bytes of room would return 0 and look like the end of the file, so the
        // buffer must have room before each read. For a 100-byte file it has 101 bytes: one read
        // fills 100, the next returns 0 and ends the loop without growing it.
        if (got == text.size()) {
            if (text.size() > kMaxFileBytes) throw tooLarge(got);
            // Doubles for a file that grew, but never past one byte over the limit; filling that
            // last byte proves the file too large.
            text.resize(std::min(text.size() * 2, kMaxFileBytes + 1));
        }
        ssize_t n = ::read(fd, text.data() + got, text.size() - got);
        // A signal interrupted the read before any data came, so it is simply tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0)
            throw ContentError(path, "", std::string("cannot read the file (") + std::strerror(errno) + ")");
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    // Drops the unused tail, which would otherwise reach the parser as zero bytes.
    text.resize(got);
    return text;
}

namespace {

using nlohmann::json;

// Builds the document like nlohmann's own reader, but keeps where a failure happened (its reader drops
// the position of anything but a syntax error) and refuses nesting that later recursive copies,
// comparisons and merges could not survive.
class Builder final : public nlohmann::json_sax<json> {
  public:
    // Value is an error the library reports outside its syntax range, such as a number too large;
    // TooDeep is this builder's own refusal.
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
        // The value follows in a later call, so the key is kept on the innermost open object until
        // Slot uses it.
        open_.back().key = std::move(k);
        return true;
    }
    bool end_object() override { return Close(); }
    bool end_array() override { return Close(); }

    bool parse_error(std::size_t position, const std::string& token,
                     const nlohmann::json::exception& ex) override {
        // The library numbers its parse errors from 101 up, and other kinds from 200 up.
        failure = ex.id >= 100 && ex.id < 200 ? Failure::Syntax : Failure::Value;
        id = ex.id;
        byte = position;
        lastToken = token;
        message = ex.what();
        // Taken now, while the open containers still show where the parser stopped.
        pointer = Pointer();
        return false;
    }

    Failure failure = Failure::None;
    int id = 0;
    std::size_t byte = 0;
    std::string lastToken, message, pointer;

  private:
    // One container still being read. The address stays valid while it is open, because its parent
    // gets no new element until it is closed.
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
                // In {"a": [[1, 2, X]]} the outer array already holds the inner one, so its index
                // is 1 - 1 = 0, while the inner array holds two values and X will be number 2: the
                // pointer is /a/0/2.
                p += "/" + std::to_string(i + 1 < open_.size() ? n - 1 : n);
            }
        }
        return p;
    }

    // Makes the place for the next value: the root, a new last element, or the member under the
    // pending key. A repeated key finds the existing member, so the later value replaces the
    // earlier one.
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
        // Checked before anything is stored: 64 containers may be open at once and the 65th is
        // refused. Returning false stops the parser without a call to parse_error, so the failure
        // set here stays.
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
    // "[json.exception.out_of_range.406] number overflow" becomes "number overflow"; a text
    // without that prefix is returned whole.
    auto close = what.find("] ");
    return what.starts_with("[json.exception.") && close != std::string::npos ? what.substr(close + 2) : what;
}

} // namespace

nlohmann::json JsonCheck::ParseText(std::string_view text, const std::string& file) {
    json doc;
    Builder builder(doc);
    try {
        // The whole text must be one JSON value; anything but white space after it is a syntax
        // error.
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

// Works character by character, so the "~" of an inserted escape is not escaped again: "a/b~c"
// becomes "a~1b~0c".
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

// Words a value for the "found ..." part of an error. Containers are only summed up and strings
// are shortened, so the message stays short.
std::string JsonCheck::Describe(const nlohmann::json& v) {
    switch (v.type()) {
    case nlohmann::json::value_t::null:
        return "null";
    case nlohmann::json::value_t::boolean:
        return v.get<bool>() ? "true" : "false";
    case nlohmann::json::value_t::string:
        return "the string " + Excerpt(v.dump());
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

std::string JsonCheck::Num(double v) {
    std::ostringstream s;
    s.precision(7);
    s << v;
    return s.str();
}

std::string JsonCheck::Excerpt(std::string_view text) {
    // The namespace is needed: a plain Excerpt would name this same member and call itself without
    // end.
    return cv::Excerpt(text);
}

// Adds one escaped step to the pointer; the value must belong to the viewed document, as only its
// address is kept.
JsonCheck JsonCheck::Child(std::string_view token, const nlohmann::json& value) const {
    return JsonCheck(value, *file_, pointer_ + "/" + Escape(token));
}

// Checks for unknown keys only; a missing one is noticed when Field asks for it. Returns the view
// itself so that calls can be chained.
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
            // Fails through the child, so the error points at the unknown key and not at the
            // object around it.
            Child(key, value).Fail("unknown field \"" + Excerpt(key) + "\" (expected one of: " + list + ")");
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
        // No value exists to view, so the object stands in for it and only the pointer matters: a
        // row without "does" is reported at /keys/0/does.
        JsonCheck(*value_, *file_, pointer_ + "/" + Escape(key))
            .Fail("missing required field \"" + std::string(key) + "\"");
    }
    return Child(key, *it);
}

bool JsonCheck::Has(std::string_view key) const {
    // A value that is not an object has no members and gives false instead of an error; a member
    // set to null counts as present.
    return value_->is_object() && value_->contains(key);
}

std::vector<JsonCheck> JsonCheck::Items(std::size_t minSize, std::size_t maxSize) const {
    if (!value_->is_array()) Fail("expected an array, found " + Describe(*value_));
    std::size_t n = value_->size();
    if (n < minSize || n > maxSize) {
        // Items(3, 3) asks for "3" items, Items(1) for "at least 1" and Items(1, 12) for "1 to
        // 12".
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
    // The list grows while searching and is complete only when no choice matched, which is the one
    // case that prints it.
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
    constexpr double kMax = std::numeric_limits<float>::max();
    // Tested as a double, before the conversion, because converting a value beyond the float range
    // is undefined.
    if (!std::isfinite(d) || std::fabs(d) > kMax) {
        Fail("expected a finite number a float can hold (at most " + Num(kMax) + " either way), found " +
             value_->dump());
    }
    return static_cast<float>(d);
}

namespace {
std::string Within(std::string_view what) {
    return what.empty() ? std::string() : " (" + std::string(what) + ")";
}
} // namespace

float JsonCheck::Number(float lo, float hi, std::string_view what) const {
    // Compared after rounding to float, as the bounds are floats too: with a lower bound of 0.1f,
    // a written 0.1 passes, though as a double it is slightly smaller. The error still shows the
    // number as parsed.
    float v = Number();
    if (v < lo || v > hi)
        Fail("expected a number from " + Num(lo) + " to " + Num(hi) + Within(what) + ", found " +
             value_->dump());
    return v;
}

float JsonCheck::Positive() const {
    float v = Number();
    // A tiny number such as 1e-60 rounds to zero as a float and is refused as well.
    if (!(v > 0)) Fail("expected a number greater than 0, found " + value_->dump());
    return v;
}

float JsonCheck::Positive(float hi, std::string_view what) const {
    float v = Number();
    if (!(v > 0) || v > hi)
        Fail("expected a number greater than 0 and at most " + Num(hi) + Within(what) + ", found " +
             value_->dump());
    return v;
}

float JsonCheck::NonNegative() const {
    float v = Number();
    if (v < 0) Fail("expected a number of 0 or more, found " + value_->dump());
    return v;
}

int JsonCheck::Int(int lo, int hi) const {
    // The test is on how the number was written: 3 is accepted, while 3.0 is parsed as floating
    // point and refused.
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
    // Checked ahead of Items so that the error names the expected shape and not just an item
    // count.
    if (!value_->is_array() || value_->size() != 3) {
        Fail("expected three numbers [x, y, z], found " + Describe(*value_));
    }
    auto items = Items(3, 3);
    // Items are read from left to right and each has its own pointer, so the first bad one is
    // reported, for instance at /1 below this value.
    return {items[0].Number(), items[1].Number(), items[2].Number()};
}

std::array<float, 3> JsonCheck::Vec3(const std::array<float, 3>& lo, const std::array<float, 3>& hi,
                                     std::string_view what) const {
    if (!value_->is_array() || value_->size() != 3) {
        Fail("expected three numbers [x, y, z], found " + Describe(*value_));
    }
    auto items = Items(3, 3);
    // Component k is held to lo[k] and hi[k], while the one description serves all three errors.
    return {items[0].Number(lo[0], hi[0], what), items[1].Number(lo[1], hi[1], what),
            items[2].Number(lo[2], hi[2], what)};
}

std::array<float, 3> JsonCheck::Size3(const std::array<float, 3>& hi, std::string_view what) const {
    if (!value_->is_array() || value_->size() != 3) {
        Fail("expected three sizes [x, y, z], found " + Describe(*value_));
    }
    auto items = Items(3, 3);
    // Zero is refused on each axis, and the upper bound itself is accepted.
    return {items[0].Positive(hi[0], what), items[1].Positive(hi[1], what), items[2].Positive(hi[2], what)};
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
    // Channels are fractions with both ends included, so a colour written as [255, 0, 0] fails at
    // its first item.
    return {items[0].Number(0, 1), items[1].Number(0, 1), items[2].Number(0, 1)};
}

} // namespace cv::content
