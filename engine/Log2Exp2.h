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
    template <typename V, typename Bits>
    __attribute__ ((always_inline)) inline V log2 (const V& y) noexcept
    {
        const Bits bits = bitsOf<Bits> (y);
        const Bits exponent = (bits >> 52) - 1023LL;
        V m = fromBits<V> ((bits & 0x000FFFFFFFFFFFFFLL) | 0x3FF0000000000000LL);
        const auto big = m > 1.41421356237309504880;
        m = lanes::select (big, m * 0.5, m);
        const Bits e = lanes::select (big, exponent + 1LL, exponent);

        const V s = (m - 1.0) / (m + 1.0);
        const V s2 = s * s;
        const V series = (((((((s2 * (1.0 / 17.0) + 1.0 / 15.0) * s2 + 1.0 / 13.0) * s2 + 1.0 / 11.0) * s2 + 1.0 / 9.0) * s2
                            + 1.0 / 7.0) * s2 + 1.0 / 5.0) * s2 + 1.0 / 3.0) * s2 + 1.0;
        // The exponent as a double, exactly: whole numbers this small sit in the low bits
        // of 1.5 * 2^52 (no 64-bit integer conversion, which vectors often lack).
        const V whole = fromBits<V> (e + 0x4338000000000000LL) - 6755399441055744.0;
        return whole + s * (series * 2.8853900817779268);   // 2 / ln 2
    }

    // 2^t: 2^n times the Taylor polynomial of e^(f ln 2), t = n + f, |f| <= 1/2. Beyond +-1000
    // (0 or infinity as a float) t is held there; NaN stays NaN.
    template <typename V, typename Bits>
    __attribute__ ((always_inline)) inline V exp2 (const V& input) noexcept
    {
        const V low = V {} - 1000.0, high = V {} + 1000.0;
        const V t = lanes::select (input < low, low, lanes::select (high < input, high, input));
        constexpr double shifter = 6755399441055744.0;        // 1.5 * 2^52: adding it rounds to whole numbers
        constexpr long long shifterBits = 0x4338000000000000LL;
        const V shifted = t + shifter;
        const V f = t - (shifted - shifter);
        const Bits n = bitsOf<Bits> (shifted) - shifterBits;

        const V p = ((((((((((4.44553827187081e-10 * f + 7.054911620801121e-09) * f + 1.0178086009239696e-07) * f
                             + 1.3215486790144305e-06) * f + 1.5252733804059838e-05) * f + 0.00015403530393381606) * f
                          + 0.0013333558146428441) * f + 0.009618129107628477) * f + 0.055504108664821576) * f
                       + 0.2402265069591007) * f + 0.6931471805599453) * f + 1.0;
        return p * fromBits<V> (((n + 1023LL) & 0x7FFLL) << 52);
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
