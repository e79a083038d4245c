// Vector arguments only pass between this file's own functions, or through memory.
#pragma GCC diagnostic ignored "-Wpsabi"

#include <gtest/gtest.h>

#include "engine/VoiceSteps.h"

#include <cstring>
#include <limits>
#include <vector>

namespace
{
    using kelvarine::lanes::Double4;
    using kelvarine::lanes::Double8;
    using kelvarine::lanes::Double8Full;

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

#pragma GCC push_options
#pragma GCC target ("avx2,fma")
    __attribute__ ((noinline)) void wideForm (const double* x, double* y) noexcept
    {
        Double8 v;
        std::memcpy (&v, x, sizeof (v));
        v = subOscillator::wrap<Double8> (v);
        std::memcpy (y, &v, sizeof (v));
    }
#pragma GCC pop_options

#pragma GCC push_options
#pragma GCC target ("avx2,fma,avx512f,avx512vl,avx512dq")
    __attribute__ ((noinline)) void widestForm (const double* x, double* y) noexcept
    {
        Double8Full v;
        std::memcpy (&v, x, sizeof (v));
        v = subOscillator::wrap<Double8Full> (v);
        std::memcpy (y, &v, sizeof (v));
    }
#pragma GCC pop_options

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

    const bool wide = kelvarine::lanes::processorHasAvx2Fma();
    const bool widest = wide && kelvarine::lanes::processorHasAvx512();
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
        }
}
