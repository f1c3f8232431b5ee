// Colours as the registry reads them: three or four numbers, each one a float can hold.
#include <gtest/gtest.h>

#include "engine/ui/Color.h"

using namespace cv;

TEST(ColorValue, ReadsThreeOrFourChannelsAndRefusesWhatAFloatCannotHold) {
    // The float limit is about 3.4e38, so 1e300 and -1e39 are valid doubles that must still be
    // refused. The second sits in the fourth place, which makes the range check cover the optional
    // alpha as well. With three numbers alpha becomes 1.
    struct Case {
        Value v;
        bool ok;
        Color want;
    } cases[] = {
        {Value::Array{Value(1.0), Value(0.0), Value(0.5)}, true, {1, 0, 0.5f, 1}},
        {Value::Array{Value(0.1), Value(0.2), Value(0.3), Value(0.4)}, true, {0.1f, 0.2f, 0.3f, 0.4f}},
        {Value::Array{Value(1e300), Value(0.0), Value(0.0)}, false, {}},
        {Value::Array{Value(0.0), Value(0.0), Value(0.0), Value(-1e39)}, false, {}},
        {Value::Array{Value(std::string("red")), Value(0.0), Value(0.0)}, false, {}},
        {Value::Array{Value(1.0), Value(1.0)}, false, {}},
        {Value(1.0), false, {}},
    };
    for (const Case& c : cases) {
        // No case expects 0.7, so a refused read that wrote even one channel fails the last check.
        Color got{0.7f, 0.7f, 0.7f, 0.7f};
        std::string err;
        bool ok = ValueConv<Color>::From(c.v, got, err);
        EXPECT_EQ(ok, c.ok) << err;
        if (c.ok) {
            EXPECT_EQ(got, c.want);
        } else {
            EXPECT_FALSE(err.empty());
            EXPECT_EQ(got, (Color{0.7f, 0.7f, 0.7f, 0.7f})) << "a refused colour leaves the old one";
        }
    }
}
