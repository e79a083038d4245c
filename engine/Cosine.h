#pragma once

#include "engine/VoiceLanes.h"

#include <cmath>
#include <cstring>

// cos of a float in double precision, rounded to float: correctly rounded for every
// float up to 1024 in magnitude (checked against the extended-precision cosl), where the
// library's cosf is off by one unit in about 0.1 % of arguments. Written once for a
// plain float and for vectors of floats with the same double operations, so the
// phase-distortion oscillator gives the same bits alone and in vector lanes.
namespace kelvarine::cosine
{
    // Arguments beyond this go to std::cos (the oscillator's stay below 500).
    inline constexpr float largestReduced = 1048576.0f;

    // sin and cos of |r| <= pi/4 by their Taylor series, to below 1e-17.
    template <typename D>
    VELLORO_LANE_INLINE D sineOfReduced (const D& r) noexcept
    {
        const D z = r * r;
        return r + r * z * (-1.0 / 6.0 + z * (1.0 / 120.0 + z * (-1.0 / 5040.0 + z * (1.0 / 362880.0 + z * (-1.0 / 39916800.0
                     + z * (1.0 / 6227020800.0 + z * (-1.0 / 1307674368000.0 + z * (1.0 / 355687428096000.0))))))));
    }

    template <typename D>
    VELLORO_LANE_INLINE D cosineOfReduced (const D& r) noexcept
    {
        const D z = r * r;
        return 1.0 + z * (-0.5 + z * (1.0 / 24.0 + z * (-1.0 / 720.0 + z * (1.0 / 40320.0 + z * (-1.0 / 3628800.0
                     + z * (1.0 / 479001600.0 + z * (-1.0 / 87178291200.0 + z * (1.0 / 20922789888000.0))))))));
    }

    // cos x for |x| below largestReduced: x = k pi/2 + r with pi/2 in three parts (the
    // products with k are exact), then +-sin or +-cos of r by the quadrant k mod 4.
    template <typename D, typename DMask, typename Bits>
    VELLORO_LANE_INLINE D reducedCosine (const D& x) noexcept
    {
        constexpr double shifter = 6755399441055744.0;   // 1.5 * 2^52: adding it rounds to whole numbers
        const D shifted = x * 0.63661977236758134308 + shifter;
        const D k = shifted - shifter;
        constexpr double part1 = 1.5707963109016418457031250, part2 = 1.5893254712295857148e-08, part3 = 6.1232339957367660359e-17;
        const D r = ((x - k * part1) - k * part2) - k * part3;

        Bits quadrant;
        std::memcpy (&quadrant, &shifted, sizeof (quadrant));
        const Bits odd = quadrant & 1, negative = quadrant & 2;
        const D s = sineOfReduced (r), c = cosineOfReduced (r);
        const D v = lanes::select (odd != 0, s, c);                      // quadrants 1 and 3 take the sine
        const DMask flip = (odd != 0) ^ (negative != 0);                 // 1 and 2 negate
        return lanes::select (flip, -v, v);
    }

    VELLORO_LANE_INLINE float cos (float x) noexcept
    {
        if (! (std::abs (x) < largestReduced))
            return std::cos (x);
        return (float) reducedCosine<double, bool, long long> ((double) x);
    }

    template <typename F, typename D, typename Bits>
    VELLORO_LANE_INLINE F cosLanes (const F& x) noexcept
    {
        using namespace lanes;
        const auto reduced = absOf (x) < largestReduced;
        F y = toFloat (reducedCosine<D, Bits, Bits> (toDouble (x)));
        if (! allOf (reduced))
            for (int l = 0; l < (int) (sizeof (F) / sizeof (float)); ++l)
                if (reduced[l] == 0)
                    y[l] = std::cos (x[l]);
        return y;
    }

    VELLORO_LANE_INLINE lanes::Float4 cos (const lanes::Float4& x) noexcept
    {
        return cosLanes<lanes::Float4, lanes::Double4, lanes::Long4> (x);
    }

    VELLORO_LANE_INLINE lanes::Float8 cos (const lanes::Float8& x) noexcept
    {
        return cosLanes<lanes::Float8, lanes::Double8, lanes::Long8> (x);
    }
}
