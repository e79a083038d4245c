#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

#if defined(__x86_64__)
 #include <immintrin.h>
#endif

// What the voice's sample loop is written with, once for one voice and once for several
// voices side by side (one voice per lane of a vector). A pack of N lanes names a float
// type, a double type and their comparison masks; with N = 1 they are plain float,
// double and bool, so the loop a voice runs alone is the same source, operation for
// operation, as the loop that runs four voices at once: both give the same bits.
//
// Everything here is forced inline: the loops are also built for AVX2 and for AVX-512 in
// functions of their own, which must take these helpers in rather than call the baseline copies.
#define VELLORO_LANE_INLINE __attribute__ ((always_inline)) inline

// Four-lane double vectors are two registers each without AVX; they only pass between
// these forced-inline helpers, so the ABI note about them does not apply.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace kelvarine::lanes
{
    using Float4 = float __attribute__ ((vector_size (16)));
    using Int4 = int32_t __attribute__ ((vector_size (16)));
    using Double4 = double __attribute__ ((vector_size (32)));
    using Long4 = decltype (Double4 {} < Double4 {});   // what comparing doubles gives: 64-bit lanes

    using Float8 = float __attribute__ ((vector_size (32)));
    using Int8 = int32_t __attribute__ ((vector_size (32)));
    using UInt4 = uint32_t __attribute__ ((vector_size (16)));   // bits that wrap, as uint32_t
    using UInt8 = uint32_t __attribute__ ((vector_size (32)));

    // Eight doubles as two halves: the compiler splits vectors wider than any register
    // poorly (selects and bit operations lane by lane), so the halves are explicit.
    template <typename Half, typename Element>
    struct Halves
    {
        Half lo, hi;

        VELLORO_LANE_INLINE Element operator[] (int l) const noexcept { return l < 4 ? lo[l] : hi[l - 4]; }
    };

    using Long8 = Halves<Long4, long>;
    using Double8 = Halves<Double4, double>;

    // Element-wise operators of the halves, with a plain number on either side.
#define VELLORO_HALVES_OPERATOR(type, op) \
    VELLORO_LANE_INLINE type operator op (const type& a, const type& b) noexcept { return { a.lo op b.lo, a.hi op b.hi }; } \
    template <typename T> VELLORO_LANE_INLINE type operator op (const type& a, T b) noexcept { return { a.lo op b, a.hi op b }; } \
    template <typename T> VELLORO_LANE_INLINE type operator op (T a, const type& b) noexcept { return { a op b.lo, a op b.hi }; }
#define VELLORO_HALVES_COMPARISON(op) \
    VELLORO_LANE_INLINE Long8 operator op (const Double8& a, const Double8& b) noexcept { return { a.lo op b.lo, a.hi op b.hi }; } \
    VELLORO_LANE_INLINE Long8 operator op (const Double8& a, double b) noexcept { return { a.lo op b, a.hi op b }; } \
    VELLORO_LANE_INLINE Long8 operator op (double a, const Double8& b) noexcept { return { a op b.lo, a op b.hi }; } \
    VELLORO_LANE_INLINE Long8 operator op (const Long8& a, long b) noexcept { return { a.lo op b, a.hi op b }; }

    VELLORO_HALVES_OPERATOR (Double8, +)
    VELLORO_HALVES_OPERATOR (Double8, -)
    VELLORO_HALVES_OPERATOR (Double8, *)
    VELLORO_HALVES_OPERATOR (Double8, /)
    VELLORO_HALVES_OPERATOR (Long8, +)
    VELLORO_HALVES_OPERATOR (Long8, -)
    VELLORO_HALVES_OPERATOR (Long8, &)
    VELLORO_HALVES_OPERATOR (Long8, |)
    VELLORO_HALVES_OPERATOR (Long8, ^)
    VELLORO_HALVES_COMPARISON (<)
    VELLORO_HALVES_COMPARISON (<=)
    VELLORO_HALVES_COMPARISON (>)
    VELLORO_HALVES_COMPARISON (>=)
    VELLORO_HALVES_COMPARISON (==)
    VELLORO_HALVES_COMPARISON (!=)
#undef VELLORO_HALVES_OPERATOR
#undef VELLORO_HALVES_COMPARISON

    VELLORO_LANE_INLINE Double8 operator- (const Double8& a) noexcept { return { -a.lo, -a.hi }; }
    VELLORO_LANE_INLINE Long8 operator~ (const Long8& a) noexcept { return { ~a.lo, ~a.hi }; }
    VELLORO_LANE_INLINE Long8 operator<< (const Long8& a, int n) noexcept { return { a.lo << n, a.hi << n }; }
    VELLORO_LANE_INLINE Long8 operator>> (const Long8& a, int n) noexcept { return { a.lo >> n, a.hi >> n }; }
    VELLORO_LANE_INLINE Double8& operator+= (Double8& a, const Double8& b) noexcept { return a = a + b; }

    // Eight doubles in one 512-bit vector, where the processor has AVX-512: the loop built
    // for it takes these in place of the halves.
    using Double8Full = double __attribute__ ((vector_size (64)));
    using Long8Full = decltype (Double8Full {} < Double8Full {});

    // Whether this processor runs the lanes' wider copies: AVX2 with fused multiply-adds,
    // and AVX-512 (F, VL and DQ) for doubles in 512-bit vectors. Also asked from static
    // initialisers, possibly before the library's own set-up.
    inline bool processorHasAvx2Fma() noexcept
    {
#if defined(__x86_64__)
        __builtin_cpu_init();
        return __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
#else
        return false;
#endif
    }
    inline bool processorHasAvx512() noexcept
    {
#if defined(__x86_64__)
        __builtin_cpu_init();
        return __builtin_cpu_supports ("avx512f") && __builtin_cpu_supports ("avx512vl") && __builtin_cpu_supports ("avx512dq");
#else
        return false;
#endif
    }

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

    // Several voices in the lanes of vectors: floats, doubles, whole numbers and masks.
    template <int lanes, typename Floats, typename Doubles, typename Ints, typename Longs>
    struct VectorPack
    {
        static constexpr int size = lanes;
        using F = Floats;
        using D = Doubles;
        using I = Ints;
        using FMask = Ints;
        using DMask = Longs;
        using DBits = Longs;
    };

    // Four voices in the lanes of one 128-bit float vector (the doubles take 256 bits).
    template <>
    struct Pack<4> : VectorPack<4, Float4, Double4, Int4, Long4> {};

    // Eight voices in the lanes of one 256-bit float vector (the doubles take 512 bits):
    // built only for processors with AVX2.
    template <>
    struct Pack<8> : VectorPack<8, Float8, Double8, Int8, Long8> {};

    // The same eight lanes with their doubles in one 512-bit vector: built only for
    // processors with AVX-512.
    struct Pack8Full : VectorPack<8, Float8, Double8Full, Int8, Long8Full> {};

    //==============================================================================
    // Lane access: the value itself for one lane.
    VELLORO_LANE_INLINE float lane (float x, int) noexcept { return x; }
    VELLORO_LANE_INLINE double lane (double x, int) noexcept { return x; }
    VELLORO_LANE_INLINE int32_t lane (int32_t x, int) noexcept { return x; }
    VELLORO_LANE_INLINE bool lane (bool x, int) noexcept { return x; }
    VELLORO_LANE_INLINE float lane (const Float4& x, int l) noexcept { return x[l]; }
    VELLORO_LANE_INLINE double lane (const Double4& x, int l) noexcept { return x[l]; }
    VELLORO_LANE_INLINE int32_t lane (const Int4& x, int l) noexcept { return x[l]; }
    VELLORO_LANE_INLINE float lane (const Float8& x, int l) noexcept { return x[l]; }
    VELLORO_LANE_INLINE double lane (const Double8& x, int l) noexcept { return x[l]; }
    VELLORO_LANE_INLINE int32_t lane (const Int8& x, int l) noexcept { return x[l]; }
    VELLORO_LANE_INLINE bool laneSet (const Int8& x, int l) noexcept { return x[l] != 0; }
    VELLORO_LANE_INLINE bool laneSet (const Long8& x, int l) noexcept { return x[l] != 0; }
    VELLORO_LANE_INLINE double lane (const Double8Full& x, int l) noexcept { return x[l]; }
    VELLORO_LANE_INLINE bool laneSet (const Long8Full& x, int l) noexcept { return x[l] != 0; }
    VELLORO_LANE_INLINE void setLane (Double8Full& x, int l, double v) noexcept { x[l] = v; }
    VELLORO_LANE_INLINE void setLane (Float8& x, int l, float v) noexcept { x[l] = v; }
    VELLORO_LANE_INLINE void setLane (Double8& x, int l, double v) noexcept
    {
        if (l < 4)
            x.lo[l] = v;
        else
            x.hi[l - 4] = v;
    }
    VELLORO_LANE_INLINE void setLane (Int8& x, int l, int32_t v) noexcept { x[l] = v; }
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
    // One bit per lane, lane 0 the lowest (with SSE the four sign bits at once).
#if defined(__SSE__)
    VELLORO_LANE_INLINE unsigned laneBits (const Int4& m) noexcept { return (unsigned) __builtin_ia32_movmskps ((Float4) m); }
#else
    VELLORO_LANE_INLINE unsigned laneBits (const Int4& m) noexcept
    {
        return (m[0] != 0 ? 1u : 0u) | (m[1] != 0 ? 2u : 0u) | (m[2] != 0 ? 4u : 0u) | (m[3] != 0 ? 8u : 0u);
    }
#endif
    VELLORO_LANE_INLINE bool anyOf (const Int4& m) noexcept { return laneBits (m) != 0; }
    VELLORO_LANE_INLINE bool allOf (const Int4& m) noexcept { return laneBits (m) == 15; }
    VELLORO_LANE_INLINE bool noneOf (const Int4& m) noexcept { return ! anyOf (m); }
    // Eight lanes only run in the AVX2 and AVX-512 copies of the loops: their masks and
    // conversions may take those instructions directly (a builtin outside them fails to build).
    // The framework's intrinsics cannot stand here: they are functions built for those
    // instruction sets, which these baseline helpers may not take in.
    VELLORO_LANE_INLINE unsigned laneBits (const Int8& m) noexcept { return (unsigned) __builtin_ia32_movmskps256 ((Float8) m); }
    VELLORO_LANE_INLINE Int4 notOf (const Int4& m) noexcept { return ~m; }
    VELLORO_LANE_INLINE bool anyOf (const Int8& m) noexcept { return laneBits (m) != 0; }
    VELLORO_LANE_INLINE bool allOf (const Int8& m) noexcept { return laneBits (m) == 255; }
    VELLORO_LANE_INLINE bool noneOf (const Int8& m) noexcept { return ! anyOf (m); }
    VELLORO_LANE_INLINE Int8 notOf (const Int8& m) noexcept { return ~m; }
    VELLORO_LANE_INLINE bool anyOf (const Long4& m) noexcept { return (m[0] | m[1] | m[2] | m[3]) != 0; }
    VELLORO_LANE_INLINE bool allOf (const Long4& m) noexcept { return (m[0] & m[1] & m[2] & m[3]) != 0; }
    VELLORO_LANE_INLINE Long4 notOf (const Long4& m) noexcept { return ~m; }
    // (Eight lanes in halves run only in the AVX2 copies, as above.)
    VELLORO_LANE_INLINE bool anyOf (const Long8& m) noexcept { return __builtin_ia32_movmskpd256 ((Double4) (m.lo | m.hi)) != 0; }
    VELLORO_LANE_INLINE bool allOf (const Long8& m) noexcept { return __builtin_ia32_movmskpd256 ((Double4) (m.lo & m.hi)) == 15; }
    VELLORO_LANE_INLINE Long8 notOf (const Long8& m) noexcept { return ~m; }
    // The 512-bit lanes' masks to one bit per lane (AVX-512 DQ), then tested at once.
    using LongLong8Full = long long __attribute__ ((vector_size (64)));   // what the builtins take
    // The builtins' last argument: the floating-point mode in force, as the plain operations take it.
    constexpr int roundingInForce = 4;
    VELLORO_LANE_INLINE unsigned laneBits (const Long8Full& m) noexcept { return __builtin_ia32_cvtq2mask512 ((LongLong8Full) m); }
    VELLORO_LANE_INLINE bool anyOf (const Long8Full& m) noexcept { return laneBits (m) != 0; }
    VELLORO_LANE_INLINE bool allOf (const Long8Full& m) noexcept { return laneBits (m) == 255; }
    VELLORO_LANE_INLINE Long8Full notOf (const Long8Full& m) noexcept { return ~m; }

    // Eight 32-bit lanes to eight 64-bit lanes in their two halves, and back: AVX's
    // conversions of four lanes each (the generic ones, built in these baseline helpers,
    // take two lanes at a time).
    template <typename V>
    VELLORO_LANE_INLINE auto lowHalf (const V& x) noexcept { return __builtin_shufflevector (x, x, 0, 1, 2, 3); }
    template <typename V>
    VELLORO_LANE_INLINE auto highHalf (const V& x) noexcept { return __builtin_shufflevector (x, x, 4, 5, 6, 7); }
    template <typename Half>
    VELLORO_LANE_INLINE auto joinHalves (const Half& lo, const Half& hi) noexcept { return __builtin_shufflevector (lo, hi, 0, 1, 2, 3, 4, 5, 6, 7); }

    // A float lane's mask for the double lanes, and back.
    VELLORO_LANE_INLINE bool toDoubleMask (bool m) noexcept { return m; }
    VELLORO_LANE_INLINE Long4 toDoubleMask (const Int4& m) noexcept { return __builtin_convertvector (m, Long4); }
    VELLORO_LANE_INLINE bool toFloatMask (bool m) noexcept { return m; }
    VELLORO_LANE_INLINE Int4 toFloatMask (const Long4& m) noexcept { return __builtin_convertvector (m, Int4); }
    VELLORO_LANE_INLINE Long8 toDoubleMask (const Int8& m) noexcept
    {
        return { (Long4) __builtin_ia32_pmovsxdq256 (lowHalf (m)), (Long4) __builtin_ia32_pmovsxdq256 (highHalf (m)) };
    }
    VELLORO_LANE_INLINE Int8 toFloatMask (const Long8& m) noexcept
    {
        return joinHalves (__builtin_convertvector (m.lo, Int4), __builtin_convertvector (m.hi, Int4));
    }
    VELLORO_LANE_INLINE Int8 toFloatMask (const Long8Full& m) noexcept
    {
        return __builtin_ia32_pmovqd512_mask ((LongLong8Full) m, Int8 {}, (unsigned char) 0xff);
    }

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
    VELLORO_LANE_INLINE Double8 toDouble (const Float8& x) noexcept
    {
        return { __builtin_ia32_cvtps2pd256 (lowHalf (x)), __builtin_ia32_cvtps2pd256 (highHalf (x)) };
    }
    VELLORO_LANE_INLINE Float8 toFloat (const Double8& x) noexcept
    {
        return joinHalves (__builtin_ia32_cvtpd2ps256 (x.lo), __builtin_ia32_cvtpd2ps256 (x.hi));
    }

    // Doubles to whole numbers towards zero (well within the int range), and back.
    VELLORO_LANE_INLINE int32_t truncToInt (double x) noexcept { return (int32_t) x; }
    VELLORO_LANE_INLINE Int4 truncToInt (const Double4& x) noexcept { return __builtin_convertvector (x, Int4); }
    VELLORO_LANE_INLINE Int8 truncToInt (const Double8& x) noexcept
    {
        return joinHalves (__builtin_ia32_cvttpd2dq256 (x.lo), __builtin_ia32_cvttpd2dq256 (x.hi));
    }
    VELLORO_LANE_INLINE double toDouble (int32_t x) noexcept { return (double) x; }
    VELLORO_LANE_INLINE Double4 toDouble (const Int4& x) noexcept { return __builtin_convertvector (x, Double4); }
    VELLORO_LANE_INLINE Double8 toDouble (const Int8& x) noexcept
    {
        return { __builtin_ia32_cvtdq2pd256 (lowHalf (x)), __builtin_ia32_cvtdq2pd256 (highHalf (x)) };
    }
    VELLORO_LANE_INLINE Int8 truncToInt (const Float8& x) noexcept { return __builtin_convertvector (x, Int8); }
    VELLORO_LANE_INLINE Float8 toFloat (const Int8& x) noexcept { return __builtin_convertvector (x, Float8); }
    VELLORO_LANE_INLINE Float8 toFloat (const Double8Full& x) noexcept
    {
        return __builtin_ia32_cvtpd2ps512_mask (x, Float8 {}, (char) -1, roundingInForce);
    }
    VELLORO_LANE_INLINE Int8 truncToInt (const Double8Full& x) noexcept
    {
        return __builtin_ia32_cvttpd2dq512_mask (x, Int8 {}, (char) -1, roundingInForce);
    }

    // (double) (long long) x lane by lane, as the casts of each value.
    VELLORO_LANE_INLINE Double8Full truncatedThroughLongs (const Double8Full& x) noexcept
    {
        return __builtin_ia32_cvtqq2pd512_mask (__builtin_ia32_cvttpd2qq512_mask (x, LongLong8Full {}, (char) -1, roundingInForce),
                                                Double8Full {}, (char) -1, roundingInForce);
    }

    // value where -bound < x < bound, else 0 (so 0 where x is NaN). Through the processor's
    // mask registers: the same comparisons in a baseline helper come out lane by lane.
    VELLORO_LANE_INLINE Double8Full whereWithin (const Double8Full& x, double bound, const Double8Full& value) noexcept
    {
        const Double8Full above = Double8Full {} + bound, below = Double8Full {} - bound;
        const auto inside = __builtin_ia32_cmppd512_mask (x, above, 1 /* less than */,
                                                          __builtin_ia32_cmppd512_mask (x, below, 14 /* greater than */, (unsigned char) 0xff, roundingInForce),
                                                          roundingInForce);
        return __builtin_ia32_movapd512_mask (value, Double8Full {}, inside);
    }

    // Float, whole-number and mask lanes to the double lanes D of a pack: eight lanes widen
    // to the halves or to one 512-bit vector, as the pack says.
    // (A generic conversion to or from 512 bits, built in a baseline helper, comes out as
    // two 256-bit halves: the builtins give the one instruction, rounding as the casts do.)
    template <typename D, typename X>
    VELLORO_LANE_INLINE D toDouble (const X& x) noexcept
    {
        if constexpr (std::is_same_v<D, Double8Full> && std::is_same_v<X, Float8>)
            return __builtin_ia32_cvtps2pd512_mask (x, Double8Full {}, (char) -1, roundingInForce);
        else if constexpr (std::is_same_v<D, Double8Full> && std::is_same_v<X, Int8>)
            return __builtin_ia32_cvtdq2pd512_mask (x, Double8Full {}, (unsigned char) 0xff);
        else
            return toDouble (x);
    }
    template <typename DMask, typename M>
    VELLORO_LANE_INLINE DMask toDoubleMask (const M& m) noexcept
    {
        if constexpr (std::is_same_v<DMask, Long8Full>)
            return (Long8Full) __builtin_ia32_pmovsxdq512_mask (m, LongLong8Full {}, (unsigned char) 0xff);
        else
            return toDoubleMask (m);
    }

    // m ? a : b lane by lane (the generic code's choice for the double lanes).
    template <typename V, typename Mask>
    VELLORO_LANE_INLINE V select (const Mask& m, const V& a, const V& b) noexcept
    {
        return m ? a : b;
    }
    VELLORO_LANE_INLINE Double8 select (const Long8& m, const Double8& a, const Double8& b) noexcept
    {
        return { m.lo ? a.lo : b.lo, m.hi ? a.hi : b.hi };
    }
    VELLORO_LANE_INLINE Long8 select (const Long8& m, const Long8& a, const Long8& b) noexcept
    {
        return { m.lo ? a.lo : b.lo, m.hi ? a.hi : b.hi };
    }

    // A value in every lane.
    template <typename V, typename T>
    VELLORO_LANE_INLINE V splat (T x) noexcept
    {
        return V {} + x;
    }

    // a * b + c rounded once, lane by lane: the same bits wherever it runs (one instruction
    // where the processor has fused multiply-adds, the library's fma elsewhere). Only code
    // whose rounded result is proven the same either way may use it.
    VELLORO_LANE_INLINE double mulAdd (double a, double b, double c) noexcept { return __builtin_fma (a, b, c); }
    VELLORO_LANE_INLINE Double4 mulAdd (const Double4& a, const Double4& b, const Double4& c) noexcept
    {
        return Double4 { __builtin_fma (a[0], b[0], c[0]), __builtin_fma (a[1], b[1], c[1]),
                         __builtin_fma (a[2], b[2], c[2]), __builtin_fma (a[3], b[3], c[3]) };
    }
    VELLORO_LANE_INLINE Double8 mulAdd (const Double8& a, const Double8& b, const Double8& c) noexcept
    {
        return { mulAdd (a.lo, b.lo, c.lo), mulAdd (a.hi, b.hi, c.hi) };
    }
    VELLORO_LANE_INLINE Double8Full mulAdd (const Double8Full& a, const Double8Full& b, const Double8Full& c) noexcept
    {
        return Double8Full { __builtin_fma (a[0], b[0], c[0]), __builtin_fma (a[1], b[1], c[1]),
                             __builtin_fma (a[2], b[2], c[2]), __builtin_fma (a[3], b[3], c[3]),
                             __builtin_fma (a[4], b[4], c[4]), __builtin_fma (a[5], b[5], c[5]),
                             __builtin_fma (a[6], b[6], c[6]), __builtin_fma (a[7], b[7], c[7]) };
    }

    // |x| (clears the sign bit, as std::abs of a float).
    VELLORO_LANE_INLINE float absOf (float x) noexcept { return std::abs (x); }
    template <typename V, typename Bits>
    VELLORO_LANE_INLINE V absOfLanes (const V& x) noexcept
    {
        Bits bits;
        std::memcpy (&bits, &x, sizeof (bits));
        bits &= 0x7fffffff;
        V y;
        std::memcpy (&y, &bits, sizeof (y));
        return y;
    }
    VELLORO_LANE_INLINE Float4 absOf (const Float4& x) noexcept { return absOfLanes<Float4, Int4> (x); }
    VELLORO_LANE_INLINE Float8 absOf (const Float8& x) noexcept { return absOfLanes<Float8, Int8> (x); }

    // Whole part towards zero: through the integers where they hold it (the same bits as
    // std::trunc but for the sign of a zero), else std::trunc.
    VELLORO_LANE_INLINE float truncated (float x) noexcept
    {
        return std::abs (x) < 1.0e9f ? (float) (int32_t) x : std::trunc (x);
    }
    template <typename V>
    VELLORO_LANE_INLINE V truncatedLanes (const V& x) noexcept
    {
        V y = toFloat (truncToInt (x));
        if (! allOf (absOf (x) < 1.0e9f))
            for (int l = 0; l < (int) (sizeof (V) / sizeof (float)); ++l)
                y[l] = truncated (x[l]);
        return y;
    }
    VELLORO_LANE_INLINE Float4 truncated (const Float4& x) noexcept { return truncatedLanes (x); }
    VELLORO_LANE_INLINE Float8 truncated (const Float8& x) noexcept { return truncatedLanes (x); }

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
    VELLORO_LANE_INLINE Float8 sqrtOf (const Float8& x) noexcept
    {
        const Float4 lo = sqrtOf (Float4 (__builtin_shufflevector (x, x, 0, 1, 2, 3)));
        const Float4 hi = sqrtOf (Float4 (__builtin_shufflevector (x, x, 4, 5, 6, 7)));
        return __builtin_shufflevector (lo, hi, 0, 1, 2, 3, 4, 5, 6, 7);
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
