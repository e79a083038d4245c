#pragma once

#include "engine/VoiceLanes.h"

#include <cmath>
#include <cstring>

// cos of a float in single precision, written once for a plain float and for vectors of
// floats with the same operations, so the phase-distortion oscillator gives the same bits
// alone and in vector lanes. Within 2^-23 of the exact cosine up to 1024 in magnitude
// (the library's cosf gives the same float for about 98.5 % of arguments there); larger
// arguments take the library's.
namespace kelvarine::cosine
{
    // Arguments beyond this go to std::cos (the oscillator's stay below 500).
    inline constexpr float largestReduced = 1024.0f;

    // x = k pi/2 + r with |r| <= pi/4: pi/2 in three parts, the first two short enough
    // that their products with k (below 2^10) are exact; then +-sin or +-cos of r by their
    // Taylor series (below 2^-30 of error at pi/4) as the quadrant k mod 4 asks.
    template <typename F, typename I>
    VELLORO_LANE_INLINE F reducedCosine (const F& x) noexcept
    {
        constexpr float shifter = 12582912.0f;   // 1.5 * 2^23: adding it rounds to whole numbers
        const F shifted = x * 0.636619772f + shifter;
        const F k = shifted - shifter;
        const F r = ((x - k * 1.5703125f) - k * 4.837512969970703125e-4f) - k * 7.549789954891882e-8f;

        I quadrant;
        std::memcpy (&quadrant, &shifted, sizeof (quadrant));
        const F z = r * r;
        const F s = r + r * z * (-1.0f / 6.0f + z * (1.0f / 120.0f + z * (-1.0f / 5040.0f + z * (1.0f / 362880.0f))));
        const F c = 1.0f + z * (-0.5f + z * (1.0f / 24.0f + z * (-1.0f / 720.0f + z * (1.0f / 40320.0f + z * (-1.0f / 3628800.0f)))));
        const auto odd = (quadrant & 1) != 0;
        const F v = odd ? s : c;                                        // quadrants 1 and 3 take the sine
        return (odd ^ ((quadrant & 2) != 0)) ? -v : v;                  // 1 and 2 negate
    }

    VELLORO_LANE_INLINE float cos (float x) noexcept
    {
        if (! (std::abs (x) < largestReduced))
            return std::cos (x);
        return reducedCosine<float, int32_t> (x);
    }

    template <typename F, typename I>
    VELLORO_LANE_INLINE F cosLanes (const F& x) noexcept
    {
        using namespace lanes;
        const auto reduced = absOf (x) < largestReduced;
        F y = reducedCosine<F, I> (x);
        if (! allOf (reduced))
            for (int l = 0; l < (int) (sizeof (F) / sizeof (float)); ++l)
                if (reduced[l] == 0)
                    y[l] = std::cos (x[l]);
        return y;
    }

    VELLORO_LANE_INLINE lanes::Float4 cos (const lanes::Float4& x) noexcept { return cosLanes<lanes::Float4, lanes::Int4> (x); }
    VELLORO_LANE_INLINE lanes::Float8 cos (const lanes::Float8& x) noexcept { return cosLanes<lanes::Float8, lanes::Int8> (x); }
}
