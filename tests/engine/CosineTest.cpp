#include <gtest/gtest.h>

#include "engine/Cosine.h"
#include "engine/VoiceGroupRenderer.h"
#include "tools/cosine-check/CosineForms.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace
{
    using kelvarine::lanes::Float4;
    using velloro::cosineForms::fromBits;

    bool sameFloat (float a, float b) { return a == b || (std::isnan (a) && std::isnan (b)); }

    // The double form in four lanes (four-lane vectors themselves take the library's cosf),
    // in this file's own build: without fused multiply-adds in hardware, the library's fma.
    Float4 doubleForm (const Float4& x)
    {
        return kelvarine::cosine::cosLanes<Float4, kelvarine::lanes::Double4, kelvarine::lanes::Long4> (x);
    }
}

// Every lane of the vector forms gives the library's cosf bit for bit: one float in 4099
// over the whole range the vectors compute themselves (velloro-cosine-check takes every
// one), beyond it, and for infinity and NaN. The sample holds arguments where cosf rounds
// otherwise than the exact value, and lanes that ask the library.
TEST (Cosine, IsTheLibrarysCosineInEveryLane)
{
    using kelvarine::lanes::Double4;
    using kelvarine::lanes::Long4;
    const auto vectors = VoiceGroupRenderer::widestVectors();
    const bool withEightLanes = vectors != VoiceGroupRenderer::Vectors::bits128;
    const bool withFullDoubles = vectors == VoiceGroupRenderer::Vectors::bits512;
    int roundedOtherwise = 0, askedLibrary = 0;
    const uint32_t end = velloro::cosineForms::bitsOf (kelvarine::cosine::largestReduced);
    for (uint32_t b = 0; b < end; b += 4099)
    {
        const float x = fromBits (b);
        const float library = std::cos (x);
        ASSERT_EQ (kelvarine::cosine::cos (x), library) << x;
        roundedOtherwise += library != (float) cosl ((long double) x) ? 1 : 0;

        const Float4 four = doubleForm (Float4 { x, -x, 0.5f * x, 3.0f * x });
        ASSERT_EQ (four[0], library) << x;
        ASSERT_EQ (four[1], std::cos (-x)) << x;
        ASSERT_EQ (four[2], std::cos (0.5f * x)) << x;
        ASSERT_EQ (four[3], std::cos (3.0f * x)) << x;
        // Eight lanes run only where the processor has AVX2 (and AVX-512 for the widest).
        const float args[8] = { x, -x, 0.5f * x, 3.0f * x, 2.0f * x, x + 1.0f, 0.25f * x, 1.5f * x };
        float eight[8];
#if defined(__x86_64__)
        if (withEightLanes)
        {
            velloro::cosineForms::wide (args, eight);
            for (int l = 0; l < 8; ++l)
                ASSERT_EQ (eight[l], std::cos (args[l])) << args[l];
        }
        if (withFullDoubles)
        {
            velloro::cosineForms::widest (args, eight);
            for (int l = 0; l < 8; ++l)
                ASSERT_EQ (eight[l], std::cos (args[l])) << args[l];
        }
#else
        (void) args, (void) eight, (void) withEightLanes, (void) withFullDoubles;
#endif

        Float4 rounded;
        const auto settled = kelvarine::cosine::roundedInVector<Float4, Double4, Long4> (Float4 { x, x, x, x }, rounded);
        askedLibrary += settled[0] == 0 ? 1 : 0;
    }
    EXPECT_GT (roundedOtherwise, 50);
    EXPECT_GT (askedLibrary, 50);
    // The eight-lane form uses the double form with this C library (else the measured curve
    // is another library's: velloro-cosine-check --measure writes this one's).
    EXPECT_TRUE (kelvarine::cosine::doubleFormInUse);

    // Through a value the compiler cannot see: it would fold std::cos of a constant with an
    // exactly rounded cosine of its own, not the library's.
    const auto opaque = [] (float v) { const volatile float hidden = v; return (float) hidden; };
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    const float big = opaque (1.0e30f), near = opaque (-3.0e6f);
    const Float4 far = doubleForm (Float4 { big, near, opaque (inf), opaque (nan) });
    EXPECT_EQ (far[0], std::cos (big));
    EXPECT_EQ (far[1], std::cos (near));
    EXPECT_TRUE (sameFloat (far[2], std::cos (opaque (inf))));
    EXPECT_TRUE (std::isnan (far[3]));
}
