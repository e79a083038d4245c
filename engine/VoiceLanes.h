#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

// What the voice's sample loop is written with, once for one voice and once for several
// voices side by side (one voice per lane of a vector). A pack of N lanes names a float
// type, a double type and their comparison masks; with N = 1 they are plain float,
// double and bool, so the loop a voice runs alone is the same source, operation for
// operation, as the loop that runs four voices at once: both give the same bits.
//
// Everything here is forced inline: the four-lane loop is also built for AVX2 in its own
// function, which must take these helpers in rather than call the baseline copies.
#define VELLORO_LANE_INLINE __attribute__ ((always_inline)) inline

// Four-lane double vectors are two registers each without AVX; they only pass between
// these forced-inline helpers, so the ABI note about them does not apply.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace kelvarine::lanes
{
    using Float4 = float __attribute__ ((vector_size (16)));
    using Int4 = int32_t __attribute__ ((vector_size (16)));
    using Double4 = double __attribute__ ((vector_size (32)));
    using Long4 = long long __attribute__ ((vector_size (32)));

    template <int N>
    struct Pack;

    // One voice: the plain types.
    template <>
    struct Pack<1>
    {
        static constexpr int size = 1;
        using F = float;
        using D = double;
        using I = int32_t;   // whole numbers of a lane
        using FMask = bool;
        using DMask = bool;
        using DBits = long long;   // the 64 bits of a double lane
    };

    // Four voices in the lanes of one 128-bit float vector (the doubles take 256 bits).
    template <>
    struct Pack<4>
    {
        static constexpr int size = 4;
        using F = Float4;
        using D = Double4;
        using I = Int4;
        using FMask = Int4;
        using DMask = Long4;
        using DBits = Long4;
    };

    //==============================================================================
    // Lane access: the value itself for one lane.
    VELLORO_LANE_INLINE float lane (float x, int) noexcept { return x; }
    VELLORO_LANE_INLINE double lane (double x, int) noexcept { return x; }
    VELLORO_LANE_INLINE int32_t lane (int32_t x, int) noexcept { return x; }
    VELLORO_LANE_INLINE bool lane (bool x, int) noexcept { return x; }
    VELLORO_LANE_INLINE float lane (const Float4& x, int l) noexcept { return x[l]; }
    VELLORO_LANE_INLINE double lane (const Double4& x, int l) noexcept { return x[l]; }
    VELLORO_LANE_INLINE int32_t lane (const Int4& x, int l) noexcept { return x[l]; }
    VELLORO_LANE_INLINE bool laneSet (bool x, int) noexcept { return x; }
    VELLORO_LANE_INLINE bool laneSet (const Int4& x, int l) noexcept { return x[l] != 0; }
    VELLORO_LANE_INLINE bool laneSet (const Long4& x, int l) noexcept { return x[l] != 0; }

    VELLORO_LANE_INLINE void setLane (float& x, int, float v) noexcept { x = v; }
    VELLORO_LANE_INLINE void setLane (double& x, int, double v) noexcept { x = v; }
    VELLORO_LANE_INLINE void setLane (int32_t& x, int, int32_t v) noexcept { x = v; }
    VELLORO_LANE_INLINE void setLane (Float4& x, int l, float v) noexcept { x[l] = v; }
    VELLORO_LANE_INLINE void setLane (Double4& x, int l, double v) noexcept { x[l] = v; }
    VELLORO_LANE_INLINE void setLane (Int4& x, int l, int32_t v) noexcept { x[l] = v; }

    // Masks: whether any or every lane is set, and their negation.
    VELLORO_LANE_INLINE bool anyOf (bool m) noexcept { return m; }
    VELLORO_LANE_INLINE bool allOf (bool m) noexcept { return m; }
    VELLORO_LANE_INLINE bool noneOf (bool m) noexcept { return ! m; }
    VELLORO_LANE_INLINE bool notOf (bool m) noexcept { return ! m; }
#if defined(__SSE__)
    // The sign bits of the four lanes at once.
    VELLORO_LANE_INLINE bool anyOf (const Int4& m) noexcept { return __builtin_ia32_movmskps ((Float4) m) != 0; }
    VELLORO_LANE_INLINE bool allOf (const Int4& m) noexcept { return __builtin_ia32_movmskps ((Float4) m) == 15; }
#else
    VELLORO_LANE_INLINE bool anyOf (const Int4& m) noexcept { return (m[0] | m[1] | m[2] | m[3]) != 0; }
    VELLORO_LANE_INLINE bool allOf (const Int4& m) noexcept { return (m[0] & m[1] & m[2] & m[3]) != 0; }
#endif
    VELLORO_LANE_INLINE bool noneOf (const Int4& m) noexcept { return ! anyOf (m); }
    VELLORO_LANE_INLINE Int4 notOf (const Int4& m) noexcept { return ~m; }
    VELLORO_LANE_INLINE bool anyOf (const Long4& m) noexcept { return (m[0] | m[1] | m[2] | m[3]) != 0; }
    VELLORO_LANE_INLINE bool allOf (const Long4& m) noexcept { return (m[0] & m[1] & m[2] & m[3]) != 0; }
    VELLORO_LANE_INLINE Long4 notOf (const Long4& m) noexcept { return ~m; }

    // A float lane's mask for the double lanes, and back.
    VELLORO_LANE_INLINE bool toDoubleMask (bool m) noexcept { return m; }
    VELLORO_LANE_INLINE Long4 toDoubleMask (const Int4& m) noexcept { return __builtin_convertvector (m, Long4); }
    VELLORO_LANE_INLINE bool toFloatMask (bool m) noexcept { return m; }
    VELLORO_LANE_INLINE Int4 toFloatMask (const Long4& m) noexcept { return __builtin_convertvector (m, Int4); }

    // A float mask from a plain one: -1 for set lanes, as comparisons give.
    template <typename Mask>
    VELLORO_LANE_INLINE Mask maskOf (bool set) noexcept
    {
        if constexpr (sizeof (Mask) == sizeof (bool))
            return set;
        else
            return Mask {} - (set ? 1 : 0);
    }

    // Conversions lane by lane, as the casts of one value.
    VELLORO_LANE_INLINE double toDouble (float x) noexcept { return (double) x; }
    VELLORO_LANE_INLINE Double4 toDouble (const Float4& x) noexcept { return __builtin_convertvector (x, Double4); }
    VELLORO_LANE_INLINE float toFloat (double x) noexcept { return (float) x; }
    VELLORO_LANE_INLINE Float4 toFloat (const Double4& x) noexcept { return __builtin_convertvector (x, Float4); }
    // Whole numbers towards zero, as (int) x, for values well within the int range.
    VELLORO_LANE_INLINE int32_t truncToInt (float x) noexcept { return (int32_t) x; }
    VELLORO_LANE_INLINE Int4 truncToInt (const Float4& x) noexcept { return __builtin_convertvector (x, Int4); }
    VELLORO_LANE_INLINE float toFloat (int32_t x) noexcept { return (float) x; }
    VELLORO_LANE_INLINE Float4 toFloat (const Int4& x) noexcept { return __builtin_convertvector (x, Float4); }

    // A value in every lane.
    template <typename V, typename T>
    VELLORO_LANE_INLINE V splat (T x) noexcept
    {
        return V {} + x;
    }

    // |x| (clears the sign bit, as std::abs of a float).
    VELLORO_LANE_INLINE float absOf (float x) noexcept { return std::abs (x); }
    VELLORO_LANE_INLINE Float4 absOf (const Float4& x) noexcept
    {
        Int4 bits;
        std::memcpy (&bits, &x, sizeof (bits));
        bits &= 0x7fffffff;
        Float4 y;
        std::memcpy (&y, &bits, sizeof (y));
        return y;
    }

    // Whole part towards zero: through the integers where they hold it (the same bits as
    // std::trunc but for the sign of a zero), else std::trunc.
    VELLORO_LANE_INLINE float truncated (float x) noexcept
    {
        return std::abs (x) < 1.0e9f ? (float) (int32_t) x : std::trunc (x);
    }
    VELLORO_LANE_INLINE Float4 truncated (const Float4& x) noexcept
    {
        Float4 y = toFloat (truncToInt (x));
        const Int4 small = absOf (x) < 1.0e9f;
        if (! allOf (small))
            for (int l = 0; l < 4; ++l)
                y[l] = truncated (x[l]);
        return y;
    }

    // The square root lane by lane: correctly rounded, so the same as std::sqrt.
    VELLORO_LANE_INLINE float sqrtOf (float x) noexcept { return std::sqrt (x); }
    VELLORO_LANE_INLINE Float4 sqrtOf (const Float4& x) noexcept
    {
#if defined(__SSE__)
        return __builtin_ia32_sqrtps (x);
#else
        return Float4 { std::sqrt (x[0]), std::sqrt (x[1]), std::sqrt (x[2]), std::sqrt (x[3]) };
#endif
    }

    // The library's selections with their NaN behaviour: std::min (a, b), std::max (a, b)
    // and juce::jlimit (lo, hi, v).
    template <typename V>
    VELLORO_LANE_INLINE V minOf (const V& a, const V& b) noexcept { return b < a ? b : a; }
    template <typename V>
    VELLORO_LANE_INLINE V maxOf (const V& a, const V& b) noexcept { return a < b ? b : a; }
    template <typename V>
    VELLORO_LANE_INLINE V limit (const V& lo, const V& hi, const V& v) noexcept { return v < lo ? lo : (hi < v ? hi : v); }
}
