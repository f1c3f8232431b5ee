/*
 * Compares ShortestChars with std::to_chars as text, on chosen edge values and on a long random
 * run. Two helpers turn each result into a string, so a test is a plain string comparison. The
 * last test covers the error path, where the output does not fit.
 */
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

#include "engine/core/WebCompat.h"

using cv::compat::ShortestChars;

namespace {

// The output has no terminating zero, so the string is cut at r.ptr. The shortest form of a double
// takes at most 24 characters, so 64 leaves room.
std::string Shortest(double d) {
    char buf[64];
    auto r = ShortestChars(buf, buf + sizeof buf, d);
    EXPECT_EQ(r.ec, std::errc{}) << d;
    return std::string(buf, r.ptr);
}

std::string Standard(double d) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, d);
    return std::string(buf, r.ptr);
}

} // namespace

// The browser build's stand-in for floating-point to_chars must write what the desktop writes, digit for
// digit: the same value gives the same text in answers and error messages on both.
TEST(WebCompatShortestChars, MatchesStandardToCharsOnEdgeValues) {
    // Many values sit near the choice between fixed and scientific form, where the shorter text
    // wins and a tie goes to fixed: 100 stays "100", 1e15 becomes "1e+15", and 0.000123 ties at
    // eight characters. 9007199254740993.0 is 2^53 + 1, which a double cannot hold, so it is
    // stored as 9007199254740992.
    const double cases[] = {0.0,
                            -0.0,
                            1.0,
                            -1.5,
                            0.1,
                            0.3,
                            1.0 / 3.0,
                            100.0,
                            123456.0,
                            1e15,
                            1e16,
                            1e17,
                            1.5e17,
                            1e21,
                            1e22,
                            1e23,
                            123456789012345680.0,
                            1e-4,
                            1e-5,
                            0.000123,
                            1.2345e-7,
                            5e-324,
                            2.2250738585072014e-308,
                            std::numeric_limits<double>::max(),
                            std::numeric_limits<double>::lowest(),
                            9007199254740993.0,
                            0.016666666666666666,
                            60.0,
                            1e100,
                            std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity()};
    for (double d : cases)
        EXPECT_EQ(Shortest(d), Standard(d)) << "bits " << std::bit_cast<std::uint64_t>(d);
    EXPECT_EQ(Shortest(std::nan("")), Standard(std::nan("")));
}

TEST(WebCompatShortestChars, MatchesStandardToCharsOnRandomValues) {
    // The fixed seed repeats the same bit patterns on each run, so a failure can be reproduced.
    std::mt19937_64 rng(7);
    // Random bit patterns cover every exponent; values of game scale (frame times, positions) the common
    // ones.
    std::uniform_real_distribution<double> game(-5000.0, 5000.0);
    for (int i = 0; i < 20000; ++i) {
        double bits = std::bit_cast<double>(rng());
        if (std::isfinite(bits)) {
            ASSERT_EQ(Shortest(bits), Standard(bits)) << "bits " << std::bit_cast<std::uint64_t>(bits);
        }
        // The float is widened to double before formatting, so the digits are those of the widened
        // value: 0.1f would give 0.10000000149011612, not 0.1.
        float f = float(game(rng));
        ASSERT_EQ(Shortest(f), Standard(f)) << f;
    }
}

TEST(WebCompatShortestChars, RefusesABufferTooSmall) {
    char buf[4];
    // "0.125" needs five characters and the buffer holds four. As with std::to_chars, failure is
    // reported with the pointer at the end of the buffer.
    auto r = ShortestChars(buf, buf + sizeof buf, 0.125);
    EXPECT_EQ(r.ec, std::errc::value_too_large);
    EXPECT_EQ(r.ptr, buf + sizeof buf);
}
