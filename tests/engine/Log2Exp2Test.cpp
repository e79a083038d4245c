// Four-lane double vectors only pass between this file's own functions.
#pragma GCC diagnostic ignored "-Wpsabi"

#include <gtest/gtest.h>

#include "engine/Log2Exp2.h"

#include <cmath>
#include <limits>

namespace
{
    using D4 = double __attribute__ ((vector_size (32)));
    using L4 = long long __attribute__ ((vector_size (32)));

    float scalarLog2 (float y) { return (float) kelvarine::log2exp2::log2<double, long long> ((double) y); }
    float scalarExp2 (double t) { return (float) kelvarine::log2exp2::exp2<double, long long> (t); }
}

// Rounded to float, log2 is the correctly rounded value (long double as the reference)
// over the whole float range, and every lane of the vector form gives the scalar's bits.
TEST (Log2Exp2, Log2RoundsCorrectlyAndLanesMatch)
{
    int checked = 0;
    for (float y = 1.0e-38f; y < 3.0e38f; y *= 1.0009765f, ++checked)
    {
        const float expected = (float) log2l ((long double) y);
        ASSERT_EQ (scalarLog2 (y), expected) << y;

        const D4 lanes = kelvarine::log2exp2::log2<D4, L4> (D4 { (double) y, (double) (y * 1.5f), 1.0, (double) (y * 0.75f) });
        ASSERT_EQ ((float) lanes[0], scalarLog2 (y));
        ASSERT_EQ ((float) lanes[1], scalarLog2 (y * 1.5f));
        ASSERT_EQ ((float) lanes[2], 0.0f);
        ASSERT_EQ ((float) lanes[3], scalarLog2 (y * 0.75f));
    }
    EXPECT_GT (checked, 100000);
}

// Rounded to float, exp2 gives the library's float across the range a float can hold,
// 0 and infinity beyond it, and NaN for NaN.
TEST (Log2Exp2, Exp2AgreesWithTheLibraryAsAFloat)
{
    for (double t = -160.0; t < 130.0; t += 0.000731)
        ASSERT_EQ (scalarExp2 (t), (float) std::exp2 (t)) << t;

    const double inf = std::numeric_limits<double>::infinity();
    struct Case { double t; float expected; };
    const Case cases[] = { { -inf, 0.0f }, { -5000.0, 0.0f }, { -1000.0, 0.0f }, { 0.0, 1.0f }, { 1.0, 2.0f },
                           { 128.0, std::numeric_limits<float>::infinity() }, { 5000.0, std::numeric_limits<float>::infinity() },
                           { inf, std::numeric_limits<float>::infinity() } };
    for (const auto& c : cases)
        EXPECT_EQ (scalarExp2 (c.t), c.expected) << c.t;
    EXPECT_TRUE (std::isnan (scalarExp2 (std::nan (""))));

    const D4 lanes = kelvarine::log2exp2::exp2<D4, L4> (D4 { -3.25, 0.5, 17.75, -140.0 });
    EXPECT_EQ ((float) lanes[0], scalarExp2 (-3.25));
    EXPECT_EQ ((float) lanes[1], scalarExp2 (0.5));
    EXPECT_EQ ((float) lanes[2], scalarExp2 (17.75));
    EXPECT_EQ ((float) lanes[3], scalarExp2 (-140.0));
}
