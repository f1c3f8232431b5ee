#include "engine/core/WebCompat.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace cv::compat {

namespace {

std::to_chars_result Put(char* first, char* last, const std::string& text) {
    if (last - first < std::ptrdiff_t(text.size())) return {last, std::errc::value_too_large};
    std::memcpy(first, text.data(), text.size());
    return {first + text.size(), std::errc{}};
}

} // namespace

std::to_chars_result ShortestChars(char* first, char* last, double value) {
    if (std::isnan(value)) return Put(first, last, std::signbit(value) ? "-nan" : "nan");
    if (std::isinf(value)) return Put(first, last, value < 0 ? "-inf" : "inf");
    std::string sign = std::signbit(value) ? "-" : "";
    double mag = std::fabs(value);
    if (mag == 0) return Put(first, last, sign + "0");

    // The fewest significant digits that read back exactly; printf rounds correctly, so this is the shortest.
    char buf[40];
    int digits = 1;
    for (; digits <= 17; ++digits) {
        std::snprintf(buf, sizeof buf, "%.*e", digits - 1, mag);
        if (std::strtod(buf, nullptr) == mag) break;
    }
    // buf is d[.ddd]e±XX: split into the digit string and the decimal exponent of the first digit.
    std::string text(buf);
    size_t e = text.find('e');
    int exp10 = std::atoi(text.c_str() + e + 1);
    std::string mant;
    for (size_t i = 0; i < e; ++i)
        if (text[i] != '.') mant += text[i];
    while (mant.size() > 1 && mant.back() == '0')
        mant.pop_back();
    const int n = int(mant.size());

    std::string sci = mant.substr(0, 1);
    if (n > 1) sci += "." + mant.substr(1);
    char ebuf[16]; // room for any int exponent, though a double's has three digits
    std::snprintf(ebuf, sizeof ebuf, "e%c%02d", exp10 < 0 ? '-' : '+', std::abs(exp10));
    sci += ebuf;

    std::string fixed;
    if (exp10 >= n - 1) {
        // A whole number: its exact digits are as long as the shortest ones padded with zeros, and closer.
        // Only worth writing when it can beat the scientific form, which also keeps it within buf.
        if (size_t(exp10) + 1 > sci.size()) return Put(first, last, sign + sci);
        std::snprintf(buf, sizeof buf, "%.0f", mag);
        fixed = buf;
    } else if (exp10 >= 0) {
        fixed = mant.substr(0, size_t(exp10 + 1)) + "." + mant.substr(size_t(exp10 + 1));
    } else {
        fixed = "0." + std::string(size_t(-exp10 - 1), '0') + mant;
    }
    return Put(first, last, sign + (fixed.size() <= sci.size() ? fixed : sci));
}

#ifdef __EMSCRIPTEN__
void PersistFiles() {
    // The page that mounted persistent storage says how it is synced; elsewhere (the test build) nothing is.
    EM_ASM({
        if (Module["cashvanPersist"]) Module["cashvanPersist"]();
    });
}
#endif

} // namespace cv::compat
