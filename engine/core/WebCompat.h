#pragma once
// What the browser build's C++ library (Emscripten 3.1.6's libc++) lacks: the <coroutine> header, which its
// clang still finds under std::experimental, std::bit_cast, and std::to_chars for floating point. Where the
// standard library has them this header only forwards to it.
#include <bit>
#include <charconv>

#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::coroutine_traits;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
} // namespace std
#endif

#ifndef __cpp_lib_bit_cast
namespace std {
template <class To, class From> constexpr To bit_cast(const From& from) noexcept {
    static_assert(sizeof(To) == sizeof(From), "bit_cast needs types of one size");
    return __builtin_bit_cast(To, from);
}
} // namespace std
#endif

namespace cv::compat {

// The shortest text that reads back as `value`, formatted as std::to_chars(first, last, value) formats it
// (fixed or scientific, whichever is shorter, fixed on a tie). Built on snprintf and strtod, for libraries
// without floating-point to_chars.
std::to_chars_result ShortestChars(char* first, char* last, double value);

inline std::to_chars_result ToChars(char* first, char* last, double value) {
#ifdef __EMSCRIPTEN__
    return ShortestChars(first, last, value);
#else
    return std::to_chars(first, last, value);
#endif
}

// After a committed write: the browser keeps files in memory until they are copied to its persistent storage,
// which the page does a moment later. Nothing to do where files are files.
#ifdef __EMSCRIPTEN__
void PersistFiles();
#else
inline void PersistFiles() {}
#endif

} // namespace cv::compat
