// Banner sizes as the registry reads them: a name, "WxH", or [w, h] of whole numbers an int can hold.
#include <gtest/gtest.h>

#include "game/ads/SdkValues.h"

using namespace cv;

TEST(AdSizeValues, TakeWholePositiveSidesAndRefuseWhatAnIntCannotHold) {
    // `w` and `h` count only when `ok` is true. The 3e9 side is whole and positive but above the
    // int maximum of 2147483647, so the range must be checked before the conversion.
    struct Case {
        Value v;
        bool ok;
        int w, h;
    } cases[] = {
        {Value::Array{Value(320.0), Value(50.0)}, true, 320, 50},
        {Value(std::string("300x250")), true, 300, 250},
        {Value::Array{Value(3e9), Value(50.0)}, false, 0, 0},
        {Value::Array{Value(1e300), Value(1e300)}, false, 0, 0},
        {Value::Array{Value(320.5), Value(50.0)}, false, 0, 0},
        {Value::Array{Value(0.0), Value(50.0)}, false, 0, 0},
        {Value::Array{Value(std::string("wide")), Value(50.0)}, false, 0, 0},
        {Value::Array{Value(320.0)}, false, 0, 0},
    };
    for (const Case& c : cases) {
        // Starts at 7x7, a size that no case uses, so an overwritten value cannot pass for an
        // untouched one.
        AdSizeValue got(kits::AdSize(7, 7));
        std::string err;
        bool ok = ValueConv<AdSizeValue>::From(c.v, got, err);
        EXPECT_EQ(ok, c.ok) << err;
        if (c.ok) {
            EXPECT_EQ(got.Width(), c.w);
            EXPECT_EQ(got.Height(), c.h);
        } else {
            // A refusal must also give a reason in `err`.
            EXPECT_FALSE(err.empty());
            EXPECT_EQ(got.Width(), 7) << "a refused size leaves the old one";
        }
    }
}
