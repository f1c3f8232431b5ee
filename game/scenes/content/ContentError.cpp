/*
 * Builds the one-line message "file: where: reason" and keeps the parts for callers that want them
 * separately. The public constructor uses the JSON pointer as the place, while Syntax leaves the
 * pointer empty and gives a line and column instead.
 */
#include "game/scenes/content/ContentError.h"

#include <utility>

#include "engine/core/Excerpt.h"

namespace cv::content {

namespace {
// A pointer holds the file's own keys, which may be of any length.
std::string Compose(const std::string& file, const std::string& where, const std::string& reason) {
    return file + ": " + Excerpt(where) + ": " + reason;
}
} // namespace

ContentError::ContentError(std::string file, std::string pointer, std::string reason)
    : ContentError(file, pointer, reason, pointer.empty() ? std::string("(whole file)") : pointer) {}

// The base class is initialised first, so Compose reads the strings before they are moved into the
// members.
ContentError::ContentError(std::string file, std::string pointer, std::string reason, std::string where)
    : std::runtime_error(Compose(file, where, reason)), file_(std::move(file)), pointer_(std::move(pointer)),
      reason_(std::move(reason)) {}

ContentError ContentError::Syntax(const std::string& file, std::size_t line, std::size_t column,
                                  const std::string& reason) {
    return ContentError(file, "", reason,
                        "line " + std::to_string(line) + ", column " + std::to_string(column));
}

} // namespace cv::content
