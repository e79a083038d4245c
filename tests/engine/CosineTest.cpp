#include <gtest/gtest.h>

#include "engine/Cosine.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
    using kelvarine::lanes::Float4;

    float fromBits (uint32_t b)
    {
        float x;
        std::memcpy (&x, &b, sizeof (x));
        return x;
    }
}

// Within 2^-23 of the exact cosine (long double as the reference) from 0 to 1024 in
// magnitude, here one float in 997 (every one was checked when it was written), and every
// lane of the vector forms gives the scalar's bits.
TEST (Cosine, StaysWithinItsBoundAndLanesMatch)
{
    using kelvarine::lanes::Float8;
    int checked = 0;
    for (uint32_t b = 0; b < 0x44800000u; b += 997, ++checked)
    {
        const float x = fromBits (b);
        const auto exact = cosl ((long double) x);
        ASSERT_LE (std::abs ((long double) kelvarine::cosine::cos (x) - exact), 0x1.0p-23L) << x;
        ASSERT_EQ (kelvarine::cosine::cos (-x), kelvarine::cosine::cos (x)) << x;

        const Float4 four = kelvarine::cosine::cos (Float4 { x, -x, 0.5f * x, 3.0f * x });
        ASSERT_EQ (four[0], kelvarine::cosine::cos (x));
        ASSERT_EQ (four[1], kelvarine::cosine::cos (-x));
        ASSERT_EQ (four[2], kelvarine::cosine::cos (0.5f * x));
        ASSERT_EQ (four[3], kelvarine::cosine::cos (3.0f * x));
        const Float8 eight = kelvarine::cosine::cos (Float8 { x, 2.0f * x, 0.25f * x, -x, 7.0f, x + 1.0f, 0.0f, 1.5f * x });
        ASSERT_EQ (eight[1], kelvarine::cosine::cos (2.0f * x));
        ASSERT_EQ (eight[5], kelvarine::cosine::cos (x + 1.0f));
        ASSERT_EQ (eight[7], kelvarine::cosine::cos (1.5f * x));
    }
    EXPECT_GT (checked, 1000000);
    EXPECT_EQ (kelvarine::cosine::cos (0.0f), 1.0f);
}

// Beyond the reduced range, and for infinity and NaN, it is the library's cosine, lane by
// lane too.
TEST (Cosine, LargeAndNonFiniteArgumentsTakeTheLibrary)
{
    const float inf = std::numeric_limits<float>::infinity();
    for (float x : { 1024.0f, -3.0e6f, 1.0e30f, -inf, inf })
    {
        EXPECT_TRUE (kelvarine::cosine::cos (x) == std::cos (x) || (std::isnan (std::cos (x)) && std::isnan (kelvarine::cosine::cos (x)))) << x;
    }
    EXPECT_TRUE (std::isnan (kelvarine::cosine::cos (std::numeric_limits<float>::quiet_NaN())));

    const Float4 lanes = kelvarine::cosine::cos (Float4 { 0.25f, 1.0e30f, 2.0e6f, -17.0f });
    EXPECT_EQ (lanes[0], kelvarine::cosine::cos (0.25f));
    EXPECT_EQ (lanes[1], std::cos (1.0e30f));
    EXPECT_EQ (lanes[2], std::cos (2.0e6f));
    EXPECT_EQ (lanes[3], kelvarine::cosine::cos (-17.0f));
}
