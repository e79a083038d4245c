#pragma once

#include "engine/CosineLibraryError.h"
#include "engine/VoiceLanes.h"

#include <cmath>
#include <cstring>
#include <type_traits>

// The phase-distortion oscillator's cosine gives the library's cosf bits, for a plain
// float and in every vector lane, so the oscillator sounds the same alone, in lanes and as
// it always has.
//
// The eight-lane form computes cos in double precision, far closer to the exact value than
// a float unit, with fused multiply-adds (each rounds once, so they give the same bits in
// hardware and in the library's fma). The library's cosf rounds an approximation of its
// own, which lies up to 0.061 of a float unit from the exact value, by a relative amount
// that follows a smooth curve of the reduced argument (engine/CosineLibraryError.h,
// measured from the library's own results). The vector form places its value where the
// library's lies, give or take the curve's spread, and rounds that; where the spread
// straddles the halfway point between two floats (about one lane in 140), or beyond
// `largestReduced`, the lane asks the library itself. `velloro-cosine-check` measures the
// curve and compares every vector form with cosf for every float below `largestReduced`.
namespace kelvarine::cosine
{
    VELLORO_LANE_INLINE float cos (float x) noexcept { return std::cos (x); }

    // Beyond this the lanes ask the library: the oscillator's arguments stay far below.
    inline constexpr float largestReduced = 8388608.0f;

    // Below this |r| the library takes its sine branch; below the second its reduction's
    // rounding shows in its error.
    inline constexpr double sineBranchBelow = 0.78539816339744831, tinyReducedBelow = 1.0 / 64.0;

    // a * b + c rounded once, for a constant b.
    template <typename D>
    VELLORO_LANE_INLINE D fused (const D& a, double b, const D& c) noexcept
    {
        return lanes::mulAdd (a, lanes::splat<D> (b), c);
    }

    // sin r for |r| <= pi/2 by its series to r^15: within 7e-12 of the exact value there.
    // The powers of r^2 are taken side by side (Estrin's scheme) rather than one after
    // another, for a shorter chain of dependent operations.
    template <typename D>
    VELLORO_LANE_INLINE D sineOfReduced (const D& r, const D& z) noexcept
    {
        const D z2 = z * z, z4 = z2 * z2;
        const D low = lanes::mulAdd (z2, fused (z, 1.0 / 362880.0, lanes::splat<D> (-1.0 / 5040.0)),
                                     fused (z, 1.0 / 120.0, lanes::splat<D> (-1.0 / 6.0)));
        const D high = fused (z2, -1.0 / 1307674368000.0, fused (z, 1.0 / 6227020800.0, lanes::splat<D> (-1.0 / 39916800.0)));
        return lanes::mulAdd (r * z, lanes::mulAdd (z4, high, low), r);
    }

    // cos a for 0 <= a < largestReduced in double precision: a = (2k + 1) pi/2 + r with
    // pi/2 in three parts (each product with 2k + 1 taken off unrounded), |r| <= pi/2, and
    // cos a = (-1)^(k + 1) sin r. Also gives r.
    template <typename D, typename DBits>
    VELLORO_LANE_INLINE D reducedCosine (const D& a, D& r) noexcept
    {
        // m: the odd whole number nearest 2a/pi. Adding 1.5 * 2^53 rounds to even numbers,
        // and the lowest bit of the sum's mantissa then is that of k = (m - 1) / 2.
        constexpr double shifter = 13510798882111488.0;
        const D shifted = (a * 0.63661977236758134308 - 1.0) + shifter;
        const D m = (shifted - shifter) + 1.0;
        constexpr double part1 = 1.5707963109016418457031250, part2 = 1.5893254712295857148e-08,
                         part3 = 6.1232339957367660359e-17;
        r = fused (m, -part3, fused (m, -part2, fused (m, -part1, a)));
        const D s = sineOfReduced (r, r * r);

        // Even k negates: the sign bit flips unless k's lowest bit is set. (Through memcpy, not
        // std::bit_cast: that is a function of its own, which an unoptimised build calls
        // outside the caller's instruction set.)
        DBits kBits, sBits;
        std::memcpy (&kBits, &shifted, sizeof (kBits));
        std::memcpy (&sBits, &s, sizeof (sBits));
        sBits = sBits ^ (~kBits << 63);
        D y;
        std::memcpy (&y, &sBits, sizeof (y));
        return y;
    }

    // cos of every lane where the library's value lies, rounded, and the lanes where that
    // rounding is sure to be the library's.
    template <typename F, typename D, typename DBits>
    VELLORO_LANE_INLINE auto roundedInVector (const F& x, F& rounded) noexcept
    {
        using namespace lanes;
        const F a = absOf (x);
        const auto inRange = a < largestReduced;   // false for NaN as well
        D r;
        const D y = reducedCosine<D, DBits> (toDouble<D> (a), r);

        // Where the library's value may lie, relative to y: around its error curve in its
        // sine branch, around y elsewhere.
        const D z = r * r;
        const auto sineBranch = z < sineBranchBelow * sineBranchBelow;
        const auto tiny = z < tinyReducedBelow * tinyReducedBelow;
        const D z2 = z * z;
        const D curve = mulAdd (z2, fused (z2, librarySineCurve[4], fused (z, librarySineCurve[3], splat<D> (librarySineCurve[2]))),
                                fused (z, librarySineCurve[1], splat<D> (librarySineCurve[0])));
        const D centre = select (sineBranch, curve, D {});
        const D spread = select (sineBranch, select (tiny, splat<D> (libraryTinySpread), splat<D> (librarySineSpread)),
                                 splat<D> (libraryCosineSpread));
        const D towardsZero = mulAdd (y, centre - spread, y);
        const D awayFromZero = mulAdd (y, centre + spread, y);
        rounded = toFloat (towardsZero);
        return (rounded == toFloat (awayFromZero)) & inRange;
    }

    // The library's cosf lane by lane.
    template <typename F>
    VELLORO_LANE_INLINE F libraryLanes (const F& x) noexcept
    {
        F y = x;
        for (int l = 0; l < lanes::laneCount<F>; ++l)
            y[l] = std::cos (x[l]);
        return y;
    }

    template <typename F, typename D, typename DBits>
    VELLORO_LANE_INLINE F cosLanes (const F& x) noexcept
    {
        F rounded;
        const auto settled = roundedInVector<F, D, DBits> (x, rounded);

        // The rest lane by lane, lowest first (in memory, so the usual case keeps its
        // vector in a register).
        const unsigned pending = ~lanes::laneBits (settled) & ((1u << lanes::laneCount<F>) - 1);
        if (pending == 0) [[likely]]
            return rounded;
        float y[lanes::laneCount<F>];
        std::memcpy (y, &rounded, sizeof (y));
        for (unsigned left = pending; left != 0; left &= left - 1)
        {
            const int l = lanes::lowestBit (left);
            y[l] = std::cos (x[l]);
        }
        std::memcpy (&rounded, y, sizeof (y));
        return rounded;
    }

    // Whether the double form gives this C library's cosf where the measured one rounds
    // otherwise than the exact cosine. A library whose cosf differs from the measured one
    // shows it there; the lanes then take its cosf lane by lane. (Built for any processor,
    // in RawOscillatorHybrid.cpp.)
    bool doubleFormIsTheLibrarys() noexcept;

    // Asked once, at start-up.
    extern const bool doubleFormInUse;

    // The cosine of a pack's lanes. Four lanes take the library's cosf lane by lane: there
    // the double form costs as much (with AVX2) or more (without, where a double vector of
    // four takes two registers). Eight take it in the pack's own double lanes.
    template <typename P>
    VELLORO_LANE_INLINE typename P::F cosOfLanes (const typename P::F& x) noexcept
    {
        if constexpr (P::size == 1)
            return std::cos (x);
        else if constexpr (P::size == 8)
            return doubleFormInUse ? cosLanes<typename P::F, typename P::D, typename P::DBits> (x) : libraryLanes (x);
        else
            return libraryLanes (x);
    }
}
