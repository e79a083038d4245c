// Four-lane double vectors only pass between this file's own functions.
#pragma GCC diagnostic ignored "-Wpsabi"

#include <gtest/gtest.h>

#include "engine/Log2Exp2.h"
#include "engine/VoiceGroupRenderer.h"
#include "tools/tilt-check/TiltForms.h"

#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <vector>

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

// The key tilt's log2 and power of ten, as every form of the lanes rounds them, give the
// floats of the forms that take their terms one after another: one float in 4099 of every
// 32-bit pattern (velloro-tilt-check takes every one), and values whose side-by-side terms
// lie too near a float's halfway point, which take the terms one after another.
TEST (Log2Exp2, TheTiltsLog2AndPowerOfTenAreTheTermsOneAfterAnotherInEveryLane)
{
    using namespace velloro::tiltForms;
    const auto vectors = VoiceGroupRenderer::widestVectors();
    const bool withWide = vectors != VoiceGroupRenderer::Vectors::bits128;
    const bool withWidest = vectors == VoiceGroupRenderer::Vectors::bits512;
    const auto same = [] (float a, float b) { return bitsOf (a) == bitsOf (b) || (std::isnan (a) && std::isnan (b)); };

    struct Function
    {
        float (*expected) (float);
        float (*one) (float);
        Float4 (*four) (const Float4&);
#if defined(__x86_64__)
        void (*wide) (const float*, float*);
        void (*widest) (const float*, float*);
#endif
        uint32_t nearHalfway[4];
    };
    const Function functions[] = {
        { octavesExpected, octavesOne, octavesFour,
#if defined(__x86_64__)
          octavesWide, octavesWidest,
#endif
          { 0x3f95f369, 0x3fb4dbe5, 0x3fbab939, 0x3fcaa397 } },
        { powerExpected, powerOne, powerFour,
#if defined(__x86_64__)
          powerWide, powerWidest,
#endif
          { 0xbc28737e, 0xbc304b14, 0xbc42c73c, 0xbc4518f9 } },
    };

    for (const auto& f : functions)
    {
        std::vector<uint32_t> patterns;
        for (uint64_t b = 0; b < (1ull << 32); b += 4099)
            patterns.push_back ((uint32_t) b);
        patterns.insert (patterns.end(), std::begin (f.nearHalfway), std::end (f.nearHalfway));
        while (patterns.size() % 16 != 0)
            patterns.push_back (0x3f800000);   // 1

        for (size_t at = 0; at < patterns.size(); at += 16)
        {
            float x[16], wide[16] {}, widest[16] {};
            for (int l = 0; l < 16; ++l)
                x[l] = fromBits (patterns[at + (size_t) l]);
#if defined(__x86_64__)
            if (withWide)
                f.wide (x, wide);
            if (withWidest)
            {
                f.widest (x, widest);
                f.widest (x + 8, widest + 8);
            }
#else
            (void) withWide, (void) withWidest;
#endif
            for (int l = 0; l < 16; ++l)
            {
                const float expected = f.expected (x[l]);
                ASSERT_TRUE (same (f.one (x[l]), expected)) << x[l];
                ASSERT_TRUE (same (f.four (Float4 { x[l], 1.0f, x[l], 2.0f })[2], expected)) << x[l];
                if (withWide)
                {
                    ASSERT_TRUE (same (wide[l], expected)) << x[l];
                }
                if (withWidest)
                {
                    ASSERT_TRUE (same (widest[l], expected)) << x[l];
                }
            }
        }
    }

    // The values near a halfway point are so: their side-by-side terms are not kept.
    using namespace kelvarine::log2exp2;
    float rounded;
    for (const uint32_t b : functions[0].nearHalfway)
    {
        const auto terms = log2Terms<double, long long> ((double) fromBits (b));
        EXPECT_FALSE (roundedWhereClear (log2Of (terms, log2SeriesSideBySide (terms.s2)), rounded)) << fromBits (b);
    }
    for (const uint32_t b : functions[1].nearHalfway)
    {
        const auto terms = exp2Terms<double, long long> ((double) fromBits (b) * 3.32192809488736234787);
        EXPECT_FALSE (roundedWhereClear (exp2PolynomialSideBySide (terms.f) * terms.scale, rounded)) << fromBits (b);
    }
}
