#pragma once
#include <stdexcept>
#include <string>

namespace cv::content {

// A content or settings file that cannot be used. One error per load: the message names the file,
// where in it (a JSON pointer, or a line and column for a syntax error) and what was expected.
class ContentError : public std::runtime_error {
  public:
    ContentError(std::string file, std::string pointer, std::string reason);

    static ContentError Syntax(const std::string& file, std::size_t line, std::size_t column,
                               const std::string& reason);

    const std::string& File() const { return file_; }
    // Empty for syntax errors and for problems with the file as a whole.
    const std::string& Pointer() const { return pointer_; }
    const std::string& Reason() const { return reason_; }

  private:
    ContentError(std::string file, std::string pointer, std::string reason, std::string where);

    std::string file_;
    std::string pointer_;
    std::string reason_;
};

} // namespace cv::content
