#include <gtest/gtest.h>

#include "engine/VoiceGroupBuilds.h"
#include "engine/VoiceGroupRenderer.h"
#include "engine/VoiceSteps.h"

#include <cstring>
#include <limits>
#include <vector>

namespace
{
    using kelvarine::lanes::Double4;

    // Eight values at a time through each vector form, as the loops are built for them.
    void narrowForm (const double* x, double* y) noexcept
    {
        for (int half = 0; half < 2; ++half)
        {
            Double4 v;
            std::memcpy (&v, x + 4 * half, sizeof (v));
            v = subOscillator::wrap<Double4> (v);
            std::memcpy (y + 4 * half, &v, sizeof (v));
        }
    }

#if defined(__x86_64__)
    // The lanes' own builds of it: doubles in halves (AVX2), in one 512-bit vector (AVX-512).
    void wideForm (const double* x, double* y) noexcept { kelvarine::voiceGroupBuilds::subWrapAvx2 (x, y); }
    void widestForm (const double* x, double* y) noexcept { kelvarine::voiceGroupBuilds::subWrapAvx512 (x, y); }
#endif

    bool sameBits (double a, double b) noexcept { return std::memcmp (&a, &b, sizeof (a)) == 0; }
}

// The sub oscillator's phase wrap gives the scalar's bits in every lane of every vector
// form: at the rounding edges near +-1/2, past the 32-bit range, at the 1e15 cut-off and
// for infinities and NaN, in any mix of lanes.
TEST (SubOscillatorWrap, EveryVectorFormIsTheScalarsInEveryLane)
{
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<double> values { 0.0, -0.0, 0.25, -0.25, 0.5, -0.5, 0.49999999999999994, -0.49999999999999994,
                                 0.5000000000000001, -0.5000000000000001, 1.5, -2.5, 0.9999999, -1.0000001,
                                 1.0e-310, 3.0e9 + 0.75, -3.0e9 - 0.25, 9.9e14 + 0.5, 1.0e15, -1.0e15, 1.0e15 - 0.25, 1.5e15 + 0.25, -1.5e15 - 0.25,
                                 1.0e300, -inf, inf, std::numeric_limits<double>::quiet_NaN() };
    while (values.size() % 8 != 0)
        values.push_back (0.125 * (double) values.size());

    const auto vectors = VoiceGroupRenderer::widestVectors();
    const bool wide = vectors != VoiceGroupRenderer::Vectors::bits128;
    const bool widest = vectors == VoiceGroupRenderer::Vectors::bits512;
    // Each value in each lane: the table rotated by one lane at a time.
    for (size_t shift = 0; shift < 8; ++shift)
        for (size_t start = 0; start < values.size(); start += 8)
        {
            double x[8], y[8];
            for (size_t l = 0; l < 8; ++l)
                x[l] = values[(start + l + shift) % values.size()];

            narrowForm (x, y);
            for (int l = 0; l < 8; ++l)
                ASSERT_TRUE (sameBits (y[l], subOscillator::wrapUnit (x[l]))) << "four lanes, " << x[l] << " gave " << y[l];
#if defined(__x86_64__)
            if (wide)
            {
                wideForm (x, y);
                for (int l = 0; l < 8; ++l)
                    ASSERT_TRUE (sameBits (y[l], subOscillator::wrapUnit (x[l]))) << "eight lanes, " << x[l] << " gave " << y[l];
            }
            if (widest)
            {
                widestForm (x, y);
                for (int l = 0; l < 8; ++l)
                    ASSERT_TRUE (sameBits (y[l], subOscillator::wrapUnit (x[l]))) << "512-bit lanes, " << x[l] << " gave " << y[l];
            }
#else
            (void) wide, (void) widest;
#endif
        }
}
