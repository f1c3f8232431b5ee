#pragma once
#include <array>
#include <cstddef>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace cv::content {

// A read-only view of one JSON value that knows its file and JSON pointer, so that every
// accessor can stop the load with a ContentError saying exactly where and what was expected.
// The viewed document must outlive the view.
class JsonCheck {
  public:
    JsonCheck(const nlohmann::json& value, const std::string& file, std::string pointer = "");

    // Containers may nest this deep in a content file; deeper ones are refused when the text is parsed.
    static constexpr int kMaxDepth = 64;

    // Content and settings files are small; anything larger is refused before it is read.
    static constexpr std::size_t kMaxFileBytes = 4u << 20;

    // Reads a whole regular file of at most kMaxFileBytes (errors name the file) and parses it (syntax
    // errors give line and column).
    static std::string ReadFile(const std::string& path);
    static nlohmann::json ParseText(std::string_view text, const std::string& file);

    const nlohmann::json& Value() const { return *value_; }
    const std::string& Pointer() const { return pointer_; }
    const std::string& File() const { return *file_; }

    [[noreturn]] void Fail(const std::string& reason) const;

    // An object whose keys are all among `allowed` (a misspelt key is an error, not a silent default).
    const JsonCheck& Object(std::initializer_list<std::string_view> allowed) const;
    // Any object; its members in document order.
    std::vector<std::pair<std::string, JsonCheck>> Members() const;

    JsonCheck Field(std::string_view key) const;
    bool Has(std::string_view key) const;
    bool IsNull() const { return value_->is_null(); }

    // An array with a size in [minSize, maxSize].
    std::vector<JsonCheck> Items(std::size_t minSize = 0, std::size_t maxSize = SIZE_MAX) const;

    std::string String() const; // any string
    std::string Text() const;   // a non-empty string
    std::string OneOf(std::initializer_list<std::string_view> choices) const;
    bool Bool() const;
    float Number() const; // finite, and within what a float holds
    // In [lo, hi]; `what` names the range in the error ("the town's ground").
    float Number(float lo, float hi, std::string_view what = {}) const;
    float Positive() const;    // > 0
    float NonNegative() const; // >= 0
    float Positive(float hi, std::string_view what = {}) const; // in (0, hi]
    int Int(int lo, int hi) const;
    std::array<float, 3> Vec3() const; // [x, y, z]
    // [x, y, z], each within its own bounds.
    std::array<float, 3> Vec3(const std::array<float, 3>& lo, const std::array<float, 3>& hi,
                              std::string_view what) const;
    std::array<float, 3> Size3() const; // [x, y, z], each > 0
    // [x, y, z], each in (0, hi[k]].
    std::array<float, 3> Size3(const std::array<float, 3>& hi, std::string_view what) const;
    std::array<float, 3> Colour() const; // [r, g, b], each in 0..1

    // A number as errors show it: up to 7 significant digits.
    static std::string Num(double v);
    // At most ~200 characters of a text from the file, for an error message.
    static std::string Excerpt(std::string_view text);

    static std::string Describe(const nlohmann::json& value);
    static std::string Escape(std::string_view key);

  private:
    JsonCheck Child(std::string_view token, const nlohmann::json& value) const;

    const nlohmann::json* value_;
    const std::string* file_;
    std::string pointer_;
};

} // namespace cv::content
