#pragma once

#include "engine/VoiceLanes.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

// log2 and exp2 in double precision (about 1e-14 relative), written once for a plain
// double and for vectors of doubles, with the same operations in both: a voice and four
// voices side by side get the same bits. Rounded to float they agree with the library's
// functions to the last bit or within one unit.
namespace kelvarine::log2exp2
{
    // The 64-bit pattern of a double (or of each lane), and back.
    template <typename Bits, typename V>
    __attribute__ ((always_inline)) inline Bits bitsOf (const V& x) noexcept
    {
        Bits b;
        std::memcpy (&b, &x, sizeof (b));
        return b;
    }

    template <typename V, typename Bits>
    __attribute__ ((always_inline)) inline V fromBits (const Bits& b) noexcept
    {
        V x;
        std::memcpy (&x, &b, sizeof (x));
        return x;
    }

    // log2 of positive, finite, normal values (every float is normal as a double):
    // log2 (2^e m) = e + 2 atanh ((m - 1) / (m + 1)) / ln 2 with m within sqrt(1/2) .. sqrt(2).
    template <typename V>
    struct Log2Terms
    {
        V whole, s, s2;   // e as a double, (m - 1) / (m + 1) and its square
    };

    template <typename V, typename Bits>
    __attribute__ ((always_inline)) inline Log2Terms<V> log2Terms (const V& y) noexcept
    {
        const Bits bits = bitsOf<Bits> (y);
        const Bits exponent = (bits >> 52) - 1023LL;
        V m = fromBits<V> ((bits & 0x000FFFFFFFFFFFFFLL) | 0x3FF0000000000000LL);
        const auto big = m > 1.41421356237309504880;
        m = lanes::select (big, m * 0.5, m);
        const Bits e = lanes::select (big, exponent + 1LL, exponent);

        const V s = (m - 1.0) / (m + 1.0);
        // The exponent as a double, exactly: whole numbers this small sit in the low bits
        // of 1.5 * 2^52 (no 64-bit integer conversion, which vectors often lack).
        return { fromBits<V> (e + 0x4338000000000000LL) - 6755399441055744.0, s, s * s };
    }

    template <typename V>
    __attribute__ ((always_inline)) inline V log2Of (const Log2Terms<V>& terms, const V& series) noexcept
    {
        return terms.whole + terms.s * (series * 2.8853900817779268);   // 2 / ln 2
    }

    // The atanh series in s^2, one term after another, and the same terms side by side
    // (Estrin's scheme: a shorter chain of dependent operations, rounded a little otherwise).
    template <typename V>
    __attribute__ ((always_inline)) inline V log2Series (const V& s2) noexcept
    {
        return (((((((s2 * (1.0 / 17.0) + 1.0 / 15.0) * s2 + 1.0 / 13.0) * s2 + 1.0 / 11.0) * s2 + 1.0 / 9.0) * s2
                  + 1.0 / 7.0) * s2 + 1.0 / 5.0) * s2 + 1.0 / 3.0) * s2 + 1.0;
    }

    template <typename V>
    __attribute__ ((always_inline)) inline V log2SeriesSideBySide (const V& w) noexcept
    {
        const V w2 = w * w, w4 = w2 * w2;
        const V low = ((w * (1.0 / 3.0) + 1.0) + (w * (1.0 / 7.0) + 1.0 / 5.0) * w2)
                    + ((w * (1.0 / 11.0) + 1.0 / 9.0) + (w * (1.0 / 15.0) + 1.0 / 13.0) * w2) * w4;
        return low + (w4 * w4) * (1.0 / 17.0);
    }

    template <typename V, typename Bits>
    __attribute__ ((always_inline)) inline V log2 (const V& y) noexcept
    {
        const auto terms = log2Terms<V, Bits> (y);
        return log2Of (terms, log2Series (terms.s2));
    }

    // 2^t: 2^n times the Taylor polynomial of e^(f ln 2), t = n + f, |f| <= 1/2. Beyond +-1000
    // (0 or infinity as a float) t is held there; NaN stays NaN.
    template <typename V>
    struct Exp2Terms
    {
        V f, scale;   // t - n and 2^n
    };

    template <typename V, typename Bits>
    __attribute__ ((always_inline)) inline Exp2Terms<V> exp2Terms (const V& input) noexcept
    {
        const V low = V {} - 1000.0, high = V {} + 1000.0;
        const V t = lanes::select (input < low, low, lanes::select (high < input, high, input));
        constexpr double shifter = 6755399441055744.0;        // 1.5 * 2^52: adding it rounds to whole numbers
        constexpr long long shifterBits = 0x4338000000000000LL;
        const V shifted = t + shifter;
        const Bits n = bitsOf<Bits> (shifted) - shifterBits;
        return { t - (shifted - shifter), fromBits<V> (((n + 1023LL) & 0x7FFLL) << 52) };
    }

    template <typename V>
    __attribute__ ((always_inline)) inline V exp2Polynomial (const V& f) noexcept
    {
        return ((((((((((4.44553827187081e-10 * f + 7.054911620801121e-09) * f + 1.0178086009239696e-07) * f
                        + 1.3215486790144305e-06) * f + 1.5252733804059838e-05) * f + 0.00015403530393381606) * f
                     + 0.0013333558146428441) * f + 0.009618129107628477) * f + 0.055504108664821576) * f
                  + 0.2402265069591007) * f + 0.6931471805599453) * f + 1.0;
    }

    template <typename V>
    __attribute__ ((always_inline)) inline V exp2PolynomialSideBySide (const V& f) noexcept
    {
        const V f2 = f * f, f4 = f2 * f2;
        const V low = ((0.6931471805599453 * f + 1.0) + (0.055504108664821576 * f + 0.2402265069591007) * f2)
                    + ((0.0013333558146428441 * f + 0.009618129107628477) + (1.5252733804059838e-05 * f + 0.00015403530393381606) * f2) * f4;
        const V high = (1.0178086009239696e-07 * f + 1.3215486790144305e-06) + (4.44553827187081e-10 * f + 7.054911620801121e-09) * f2;
        return low + high * (f4 * f4);
    }

    template <typename V, typename Bits>
    __attribute__ ((always_inline)) inline V exp2 (const V& input) noexcept
    {
        const auto terms = exp2Terms<V, Bits> (input);
        return exp2Polynomial (terms.f) * terms.scale;
    }

    // Vectors of doubles rounded to floats, and whether every value within 2^-44 of each
    // lane rounds to the same float: then a value that close, however rounded on the way,
    // gives that float too. (The check stays beside the value's own rounding, so what
    // follows need not wait for it.)
    template <typename F, typename D>
    VELLORO_LANE_INLINE bool roundedWhereClear (const D& y, F& rounded) noexcept
    {
        const D margin = y * 0x1p-44;
        rounded = lanes::toFloat (y);
        return lanes::allOf (lanes::toFloat (y - margin) == lanes::toFloat (y + margin));
    }

    // (float) log2 (y) and (float) exp2 (t) for vectors: the polynomials side by side, whose
    // doubles lie within a few units of the last place of those one term after another (the
    // same terms, of falling size, rounded in another order), so the same float unless one
    // lies that near a float's halfway point; then the vector takes the terms one after
    // another. velloro-tilt-check compares them for every float.
    template <typename F, typename D, typename Bits>
    VELLORO_LANE_INLINE F log2ToFloat (const D& y) noexcept
    {
        const auto terms = log2Terms<D, Bits> (y);
        F rounded;
        if (roundedWhereClear (log2Of (terms, log2SeriesSideBySide (terms.s2)), rounded)) [[likely]]
            return rounded;
        return lanes::toFloat (log2Of (terms, log2Series (terms.s2)));
    }

    template <typename F, typename D, typename Bits>
    VELLORO_LANE_INLINE F exp2ToFloat (const D& t) noexcept
    {
        const auto terms = exp2Terms<D, Bits> (t);
        F rounded;
        if (roundedWhereClear (exp2PolynomialSideBySide (terms.f) * terms.scale, rounded)) [[likely]]
            return rounded;
        return lanes::toFloat (exp2Polynomial (terms.f) * terms.scale);
    }

    // log2 of a float, correctly rounded (the library's is off by an ulp now and then);
    // zero, negative and non-finite values take the library's.
    inline float log2Rounded (float y) noexcept
    {
        if (! (y > 0.0f && y <= std::numeric_limits<float>::max()))
            return std::log2 (y);
        return (float) log2<double, long long> ((double) y);
    }

    // 10^x as exp2 in double precision, rounded to float: within an ulp of std::pow.
    inline float powerOfTen (float x) noexcept
    {
        return (float) exp2<double, long long> ((double) x * 3.32192809488736234787);
    }
}
