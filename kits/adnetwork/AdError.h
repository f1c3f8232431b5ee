#pragma once
#include <string>

namespace kits {

// An error the SDK reports, e.g. when a full-screen ad cannot be shown.
class AdError {
  public:
    enum Code {
        Internal = 0,
        InvalidRequest = 1,
        NetworkError = 2,
        NoFill = 3,
        AlreadyShown = 4,
        AdOnScreen = 5
    };

    AdError(int code, std::string message, std::string domain = "kits.adnetwork");

    int GetCode() const { return code_; }
    const std::string& GetMessage() const { return message_; }
    const std::string& GetDomain() const { return domain_; }
    // "Code 3 (kits.adnetwork): No fill."
    std::string ToString() const;

  private:
    int code_;
    std::string message_;
    std::string domain_;
};

} // namespace kits
