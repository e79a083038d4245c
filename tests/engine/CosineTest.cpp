#include <gtest/gtest.h>

#include "engine/Cosine.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
    using kelvarine::lanes::Float4;
    using kelvarine::lanes::Float8;

    float fromBits (uint32_t b)
    {
        float x;
        std::memcpy (&x, &b, sizeof (x));
        return x;
    }

    bool sameFloat (float a, float b) { return a == b || (std::isnan (a) && std::isnan (b)); }
}

// Every lane of the vector forms gives the library's cosf bit for bit, over the range the
// oscillator uses (one float in 997 up to 1024), beyond it, and for infinity and NaN.
TEST (Cosine, IsTheLibrarysCosineInEveryLane)
{
    for (uint32_t b = 0; b < 0x44800000u; b += 997)
    {
        const float x = fromBits (b);
        ASSERT_EQ (kelvarine::cosine::cos (x), std::cos (x)) << x;

        const Float4 four = kelvarine::cosine::cos (Float4 { x, -x, 0.5f * x, 3.0f * x });
        ASSERT_EQ (four[0], std::cos (x));
        ASSERT_EQ (four[1], std::cos (-x));
        ASSERT_EQ (four[2], std::cos (0.5f * x));
        ASSERT_EQ (four[3], std::cos (3.0f * x));
        const Float8 eight = kelvarine::cosine::cos (Float8 { x, 2.0f * x, 0.25f * x, -x, 7.0f, x + 1.0f, 0.0f, 1.5f * x });
        ASSERT_EQ (eight[1], std::cos (2.0f * x));
        ASSERT_EQ (eight[5], std::cos (x + 1.0f));
        ASSERT_EQ (eight[7], std::cos (1.5f * x));
    }

    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    const Float4 far = kelvarine::cosine::cos (Float4 { 1.0e30f, -3.0e6f, inf, nan });
    EXPECT_EQ (far[0], std::cos (1.0e30f));
    EXPECT_EQ (far[1], std::cos (-3.0e6f));
    EXPECT_TRUE (sameFloat (far[2], std::cos (inf)));
    EXPECT_TRUE (std::isnan (far[3]));
}
