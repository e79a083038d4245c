#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

// What the voice's sample loop is written with, once for one voice and once for several
// voices side by side (one voice per lane of a vector). A pack of N lanes names a float
// type, a double type and their comparison masks; with N = 1 they are plain float,
// double and bool, so the loop a voice runs alone is the same source, operation for
// operation, as the loop that runs several voices at once: both give the same bits.
//
// Every helper here has one portable form, in the vector extensions GCC and clang share,
// which builds for any processor. Where a translation unit is built for an x86 instruction
// set with faster instructions for a helper, the header of that set (chosen at the end of
// this one, by the target) gives an exact overload or specialisation that takes its place
// and the same bits. Nothing outside these headers names a compiler builtin or intrinsic.
//
// Everything is forced inline: the loops are built once per instruction set, and a copy
// of a helper built for one set must never stand in for another's, not even unoptimised.
#define VELLORO_LANE_INLINE __attribute__ ((always_inline)) inline

// Vectors wider than the target's registers only pass between these forced-inline
// helpers, so the ABI note about passing them does not apply.
#if ! defined(__clang__)
 #pragma GCC diagnostic ignored "-Wpsabi"
#endif

namespace kelvarine::lanes
{
    using Float4 = float __attribute__ ((vector_size (16)));
    using Int4 = int32_t __attribute__ ((vector_size (16)));
    using UInt4 = uint32_t __attribute__ ((vector_size (16)));   // bits that wrap, as uint32_t
    using Double4 = double __attribute__ ((vector_size (32)));
    using Long4 = decltype (Double4 {} < Double4 {});   // what comparing doubles gives: 64-bit lanes

    using Float8 = float __attribute__ ((vector_size (32)));
    using Int8 = int32_t __attribute__ ((vector_size (32)));
    using UInt8 = uint32_t __attribute__ ((vector_size (32)));

    // Eight doubles in one 512-bit vector, for the loops built for AVX-512.
    using Double8Full = double __attribute__ ((vector_size (64)));
    using Long8Full = decltype (Double8Full {} < Double8Full {});

    // Eight doubles as two halves, for the loops built for AVX2: the compiler splits vectors
    // wider than any register poorly (selects and bit operations lane by lane), so the
    // halves are explicit.
    template <typename Half, typename Element>
    struct Halves
    {
        Half lo, hi;

        VELLORO_LANE_INLINE Element operator[] (int l) const noexcept { return l < 4 ? lo[l] : hi[l - 4]; }
    };

    using Long8 = Halves<Long4, long long>;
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
    VELLORO_LANE_INLINE Long8 operator op (const Long8& a, long long b) noexcept { return { a.lo op b, a.hi op b }; }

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

    //==============================================================================
    // The instruction set a loop is built for. It is part of the loop's pack, so the copies
    // of the loop built for different sets never share a symbol.
    enum class Isa { portable, avx2, avx512 };

    template <int N, Isa isa = Isa::portable>
    struct Pack;

    // One voice: the plain types.
    template <>
    struct Pack<1, Isa::portable>
    {
        static constexpr int size = 1;
        static constexpr Isa isa = Isa::portable;
        using F = float;
        using D = double;
        using I = int32_t;   // whole numbers of a lane
        using U = uint32_t;  // bits that wrap
        using FMask = bool;
        using DMask = bool;
        using DBits = long long;   // the 64 bits of a double lane
    };

    // Several voices in the lanes of vectors: floats, doubles, whole numbers and masks.
    template <int lanes, Isa set, typename Floats, typename Doubles, typename Ints, typename Bits, typename Longs>
    struct VectorPack
    {
        static constexpr int size = lanes;
        static constexpr Isa isa = set;
        using F = Floats;
        using D = Doubles;
        using I = Ints;
        using U = Bits;
        using FMask = Ints;
        using DMask = Longs;
        using DBits = Longs;
    };

    // Four voices in the lanes of one 128-bit float vector (the doubles take 256 bits): on
    // any processor, and again in the AVX2 build, where those doubles fit one register.
    template <Isa set>
    struct Pack<4, set> : VectorPack<4, set, Float4, Double4, Int4, UInt4, Long4> {};

    // Eight voices in the lanes of one 256-bit float vector: with AVX2 their doubles in two
    // halves, with AVX-512 in one 512-bit vector.
    template <>
    struct Pack<8, Isa::avx2> : VectorPack<8, Isa::avx2, Float8, Double8, Int8, UInt8, Long8> {};
    template <>
    struct Pack<8, Isa::avx512> : VectorPack<8, Isa::avx512, Float8, Double8Full, Int8, UInt8, Long8Full> {};

    //==============================================================================
    // Which types are vectors of lanes (the halves aside), and the number of their lanes.
    template <typename T>
    inline constexpr bool isVector = false;
    template <> inline constexpr bool isVector<Float4> = true;
    template <> inline constexpr bool isVector<Int4> = true;
    template <> inline constexpr bool isVector<UInt4> = true;
    template <> inline constexpr bool isVector<Double4> = true;
    template <> inline constexpr bool isVector<Long4> = true;
    template <> inline constexpr bool isVector<Float8> = true;
    template <> inline constexpr bool isVector<Int8> = true;
    template <> inline constexpr bool isVector<UInt8> = true;
    template <> inline constexpr bool isVector<Double8Full> = true;
    template <> inline constexpr bool isVector<Long8Full> = true;

    template <typename V>
    concept Vector = isVector<V>;

    template <typename V>
    inline constexpr int laneCount = 1;
    template <Vector V>
    inline constexpr int laneCount<V> = (int) (sizeof (V) / sizeof (V {}[0]));
    template <typename H, typename E>
    inline constexpr int laneCount<Halves<H, E>> = 8;

    // The halves of a vector of eight lanes, and two halves joined.
    template <Vector V>
    VELLORO_LANE_INLINE auto lowHalf (const V& x) noexcept { return __builtin_shufflevector (x, x, 0, 1, 2, 3); }
    template <Vector V>
    VELLORO_LANE_INLINE auto highHalf (const V& x) noexcept { return __builtin_shufflevector (x, x, 4, 5, 6, 7); }
    template <Vector Half>
    VELLORO_LANE_INLINE auto joinHalves (const Half& lo, const Half& hi) noexcept { return __builtin_shufflevector (lo, hi, 0, 1, 2, 3, 4, 5, 6, 7); }

    // Four vectors of four lanes turned about: rows[k][l] = columns l's lane k.
    VELLORO_LANE_INLINE void transpose (const Float4 (&x)[4], Float4 (&rows)[4]) noexcept
    {
        const Float4 ab0 = __builtin_shufflevector (x[0], x[1], 0, 4, 1, 5), ab1 = __builtin_shufflevector (x[0], x[1], 2, 6, 3, 7);
        const Float4 cd0 = __builtin_shufflevector (x[2], x[3], 0, 4, 1, 5), cd1 = __builtin_shufflevector (x[2], x[3], 2, 6, 3, 7);
        rows[0] = __builtin_shufflevector (ab0, cd0, 0, 1, 4, 5);
        rows[1] = __builtin_shufflevector (ab0, cd0, 2, 3, 6, 7);
        rows[2] = __builtin_shufflevector (ab1, cd1, 0, 1, 4, 5);
        rows[3] = __builtin_shufflevector (ab1, cd1, 2, 3, 6, 7);
    }

    // Conversion lane by lane, as the casts of each value: the portable form; the headers of
    // the instruction sets specialise the pairs their instructions convert faster.
    template <typename To, typename From>
    struct Convert
    {
        static VELLORO_LANE_INLINE To from (const From& x) noexcept
        {
            if constexpr (! Vector<From> && ! Vector<To> && laneCount<From> == 8)
                return { Convert<decltype (To {}.lo), decltype (From {}.lo)>::from (x.lo), Convert<decltype (To {}.hi), decltype (From {}.hi)>::from (x.hi) };
            else if constexpr (! Vector<From> && laneCount<From> == 8)
                return joinHalves (Convert<decltype (lowHalf (To {})), decltype (From {}.lo)>::from (x.lo),
                                   Convert<decltype (lowHalf (To {})), decltype (From {}.hi)>::from (x.hi));
            else if constexpr (! Vector<To> && laneCount<To> == 8)
                return { Convert<decltype (To {}.lo), decltype (lowHalf (x))>::from (lowHalf (x)),
                         Convert<decltype (To {}.hi), decltype (highHalf (x))>::from (highHalf (x)) };
            else if constexpr (Vector<From>)
                return __builtin_convertvector (x, To);
            else
                return (To) x;
        }
    };

    // table[index] lane by lane (the instruction sets' headers gather them at once).
    template <typename F, typename I>
    VELLORO_LANE_INLINE F tableAt (const float* table, const I& index) noexcept
    {
        if constexpr (std::is_same_v<F, float>)
            return table[index];
        else
        {
            F y {};
            for (int l = 0; l < laneCount<F>; ++l)
                y[l] = table[index[l]];
            return y;
        }
    }

    // Popcount and lowest set bit of lane bits.
    VELLORO_LANE_INLINE int bitCount (unsigned bits) noexcept { return std::popcount (bits); }
    VELLORO_LANE_INLINE int lowestBit (unsigned bits) noexcept { return std::countr_zero (bits); }
}

// The x86 forms, where the target has them.
#if defined(__x86_64__)
 #include "engine/VoiceLanesX86.h"
#endif

namespace kelvarine::lanes
{
    //==============================================================================
    // Lane access: the value itself for one lane.
    template <typename T>
        requires std::is_arithmetic_v<T>
    VELLORO_LANE_INLINE T lane (T x, int) noexcept { return x; }
    template <Vector V>
    VELLORO_LANE_INLINE auto lane (const V& x, int l) noexcept { return x[l]; }
    template <typename H, typename E>
    VELLORO_LANE_INLINE E lane (const Halves<H, E>& x, int l) noexcept { return x[l]; }

    template <typename T, typename U>
        requires std::is_arithmetic_v<T>
    VELLORO_LANE_INLINE void setLane (T& x, int, U v) noexcept { x = (T) v; }
    template <Vector V, typename U>
    VELLORO_LANE_INLINE void setLane (V& x, int l, U v) noexcept { x[l] = (std::remove_cvref_t<decltype (x[0])>) v; }
    template <typename H, typename E, typename U>
    VELLORO_LANE_INLINE void setLane (Halves<H, E>& x, int l, U v) noexcept
    {
        if (l < 4)
            x.lo[l] = (E) v;
        else
            x.hi[l - 4] = (E) v;
    }

    // Whether a mask's lane is set, and a lane set or cleared.
    VELLORO_LANE_INLINE bool laneSet (bool m, int) noexcept { return m; }
    template <typename M>
        requires (! std::is_same_v<M, bool>)
    VELLORO_LANE_INLINE bool laneSet (const M& m, int l) noexcept { return m[l] != 0; }

    VELLORO_LANE_INLINE void setMask (bool& m, int, bool set) noexcept { m = set; }
    template <Vector M>
    VELLORO_LANE_INLINE void setMask (M& m, int l, bool set) noexcept { m[l] = set ? -1 : 0; }

    //==============================================================================
    // Masks (every lane all ones or all zeros, as comparisons give): whether any or every
    // lane is set, their negation, and one bit per lane, lane 0 the lowest.
    VELLORO_LANE_INLINE bool anyOf (bool m) noexcept { return m; }
    VELLORO_LANE_INLINE bool allOf (bool m) noexcept { return m; }
    VELLORO_LANE_INLINE bool notOf (bool m) noexcept { return ! m; }
    template <Vector M>
    VELLORO_LANE_INLINE M notOf (const M& m) noexcept { return ~m; }
    VELLORO_LANE_INLINE Long8 notOf (const Long8& m) noexcept { return ~m; }

    template <Vector M>
    VELLORO_LANE_INLINE bool anyOf (const M& m) noexcept
    {
        uint64_t words[sizeof (M) / 8];
        std::memcpy (words, &m, sizeof (M));
        uint64_t any = 0;
        for (const auto w : words)
            any |= w;
        return any != 0;
    }
    template <Vector M>
    VELLORO_LANE_INLINE bool allOf (const M& m) noexcept
    {
        uint64_t words[sizeof (M) / 8];
        std::memcpy (words, &m, sizeof (M));
        uint64_t all = ~(uint64_t) 0;
        for (const auto w : words)
            all &= w;
        return all == ~(uint64_t) 0;
    }
    template <Vector M>
    VELLORO_LANE_INLINE unsigned laneBits (const M& m) noexcept
    {
        unsigned bits = 0;
        for (int l = 0; l < laneCount<M>; ++l)
            bits |= (m[l] != 0 ? 1u : 0u) << l;
        return bits;
    }
    VELLORO_LANE_INLINE bool anyOf (const Long8& m) noexcept { return anyOf (m.lo | m.hi); }
    VELLORO_LANE_INLINE bool allOf (const Long8& m) noexcept { return allOf (m.lo & m.hi); }
    template <typename M>
    VELLORO_LANE_INLINE bool noneOf (const M& m) noexcept { return ! anyOf (m); }

    // A float mask from a plain one: -1 for set lanes, as comparisons give.
    template <typename Mask>
    VELLORO_LANE_INLINE Mask maskOf (bool set) noexcept
    {
        if constexpr (std::is_same_v<Mask, bool>)
            return set;
        else
            return Mask {} - (set ? 1 : 0);
    }

    //==============================================================================
    // The types of a lane type's doubles, floats, whole numbers and masks.
    template <typename X> struct Kinds;
    template <> struct Kinds<float> { using D = double; using F = float; using I = int32_t; };
    template <> struct Kinds<double> { using D = double; using F = float; using I = int32_t; };
    template <> struct Kinds<int32_t> { using D = double; using F = float; using I = int32_t; };
    template <> struct Kinds<Float4> { using D = Double4; using F = Float4; using I = Int4; };
    template <> struct Kinds<Int4> { using D = Double4; using F = Float4; using I = Int4; };
    template <> struct Kinds<Double4> { using D = Double4; using F = Float4; using I = Int4; };
    template <> struct Kinds<Float8> { using D = Double8; using F = Float8; using I = Int8; };
    template <> struct Kinds<Int8> { using D = Double8; using F = Float8; using I = Int8; };
    template <> struct Kinds<Double8> { using D = Double8; using F = Float8; using I = Int8; };
    template <> struct Kinds<Double8Full> { using D = Double8Full; using F = Float8; using I = Int8; };

    // Floats, whole numbers or masks to doubles (as `D`, or the halves for eight lanes), and
    // back; whole numbers towards zero, for values well within the int range.
    template <typename D, typename X>
    VELLORO_LANE_INLINE D toDouble (const X& x) noexcept { return Convert<D, X>::from (x); }
    template <typename X>
    VELLORO_LANE_INLINE auto toDouble (const X& x) noexcept { return Convert<typename Kinds<X>::D, X>::from (x); }
    template <typename X>
    VELLORO_LANE_INLINE auto toFloat (const X& x) noexcept { return Convert<typename Kinds<X>::F, X>::from (x); }
    template <typename X>
    VELLORO_LANE_INLINE auto truncToInt (const X& x) noexcept { return Convert<typename Kinds<X>::I, X>::from (x); }

    // A float lane's mask for the double lanes (as `DMask`, or the pack's default), and back.
    template <typename DMask, typename M>
    VELLORO_LANE_INLINE DMask toDoubleMask (const M& m) noexcept { return Convert<DMask, M>::from (m); }
    VELLORO_LANE_INLINE bool toDoubleMask (bool m) noexcept { return m; }
    VELLORO_LANE_INLINE Long4 toDoubleMask (const Int4& m) noexcept { return Convert<Long4, Int4>::from (m); }
    VELLORO_LANE_INLINE Long8 toDoubleMask (const Int8& m) noexcept { return Convert<Long8, Int8>::from (m); }
    VELLORO_LANE_INLINE bool toFloatMask (bool m) noexcept { return m; }
    VELLORO_LANE_INLINE Int4 toFloatMask (const Long4& m) noexcept { return Convert<Int4, Long4>::from (m); }
    VELLORO_LANE_INLINE Int8 toFloatMask (const Long8& m) noexcept { return Convert<Int8, Long8>::from (m); }
    VELLORO_LANE_INLINE Int8 toFloatMask (const Long8Full& m) noexcept { return Convert<Int8, Long8Full>::from (m); }

    // (double) (long long) x lane by lane, as the casts of each value.
    using LongLong8Full = long long __attribute__ ((vector_size (64)));
    VELLORO_LANE_INLINE Double8Full truncatedThroughLongs (const Double8Full& x) noexcept
    {
        return __builtin_convertvector (__builtin_convertvector (x, LongLong8Full), Double8Full);
    }

    // m ? a : b lane by lane.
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

    // value where -bound < x < bound, else 0 (so 0 where x is NaN).
    template <typename D>
    VELLORO_LANE_INLINE D whereWithin (const D& x, double bound, const D& value) noexcept
    {
        return select ((x < bound) & (x > -bound), value, D {});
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
    VELLORO_LANE_INLINE double mulAdd (double a, double b, double c) noexcept { return std::fma (a, b, c); }
    template <Vector D>
    VELLORO_LANE_INLINE D mulAdd (const D& a, const D& b, const D& c) noexcept
    {
        D y {};
        for (int l = 0; l < laneCount<D>; ++l)
            y[l] = std::fma (a[l], b[l], c[l]);
        return y;
    }
    VELLORO_LANE_INLINE Double8 mulAdd (const Double8& a, const Double8& b, const Double8& c) noexcept
    {
        return { mulAdd (a.lo, b.lo, c.lo), mulAdd (a.hi, b.hi, c.hi) };
    }

    // |x| (clears the sign bit, as std::abs of a float).
    VELLORO_LANE_INLINE float absOf (float x) noexcept { return std::abs (x); }
    template <Vector V>
    VELLORO_LANE_INLINE V absOf (const V& x) noexcept
    {
        using Bits = typename Kinds<V>::I;
        Bits bits;
        std::memcpy (&bits, &x, sizeof (bits));
        bits &= 0x7fffffff;
        V y;
        std::memcpy (&y, &bits, sizeof (y));
        return y;
    }

    // Whole part towards zero: through the integers where they hold it (the same bits as
    // std::trunc but for the sign of a zero), else std::trunc.
    VELLORO_LANE_INLINE float truncated (float x) noexcept
    {
        return std::abs (x) < 1.0e9f ? (float) (int32_t) x : std::trunc (x);
    }
    template <Vector V>
    VELLORO_LANE_INLINE V truncated (const V& x) noexcept
    {
        V y = toFloat (truncToInt (x));
        if (! allOf (absOf (x) < 1.0e9f))
            for (int l = 0; l < laneCount<V>; ++l)
                y[l] = truncated (x[l]);
        return y;
    }

    // The square root lane by lane: correctly rounded, so the same as std::sqrt.
    VELLORO_LANE_INLINE float sqrtOf (float x) noexcept { return std::sqrt (x); }
    template <Vector V>
    VELLORO_LANE_INLINE V sqrtOf (const V& x) noexcept
    {
        V y;
        for (int l = 0; l < laneCount<V>; ++l)
            y[l] = std::sqrt (x[l]);
        return y;
    }

    // The library's selections with their NaN behaviour: std::min (a, b), std::max (a, b)
    // and juce::jlimit (lo, hi, v).
    template <typename V>
    VELLORO_LANE_INLINE V minOf (const V& a, const V& b) noexcept { return b < a ? b : a; }
    template <typename V>
    VELLORO_LANE_INLINE V maxOf (const V& a, const V& b) noexcept { return a < b ? b : a; }
    template <typename V>
    VELLORO_LANE_INLINE V limit (const V& lo, const V& hi, const V& v) noexcept { return v < lo ? lo : (hi < v ? hi : v); }

    // The lanes of x where `bits` are set, packed to out[0..] (lowest lane first, and room
    // for a whole vector there); their count. And back: lane l of the result takes the next
    // packed value where its bit is set, else 0.
    template <Vector F>
    VELLORO_LANE_INLINE int compressLanes (unsigned bits, const F& x, float* out) noexcept
    {
        int n = 0;
        for (int l = 0; l < laneCount<F>; ++l)
            if ((bits >> l) & 1u)
                out[n++] = x[l];
        return n;
    }
    template <Vector F>
    VELLORO_LANE_INLINE void expandLanes (unsigned bits, const float* in, F& out) noexcept
    {
        F y {};
        int n = 0;
        for (int l = 0; l < laneCount<F>; ++l)
            if ((bits >> l) & 1u)
                y[l] = in[n++];
        out = y;
    }
}

//==============================================================================
// Every lane state names the fields of its unit once, in a list that both loads a lane
// from a unit and stores it back: `fields (unit, visit)` calls visit (kind, lanes, field)
// for each, the kind telling whether the field is a setting the lanes only read (In), state
// the samples carry on (InOut), a copy of a lane the unit keeps (Out), a value the unit
// keeps of the last sample (Last: stored once a sample ran), a cutoff coefficient (Updated: stored once the filters' update ran),
// or one of those that is a mask.
namespace kelvarine::lanes
{
    struct In {};
    struct InOut {};
    struct Out {};
    struct Last {};
    struct Updated {};
    struct MaskIn {};
    struct MaskInOut {};

    inline constexpr In in {};
    inline constexpr InOut inOut {};
    inline constexpr Out out {};
    inline constexpr Last last {};
    inline constexpr Updated updated {};
    inline constexpr MaskIn maskIn {};
    inline constexpr MaskInOut maskInOut {};

    // Lane l of every field from its unit.
    struct LoadLane
    {
        int l;

        template <typename Kind, typename L, typename V>
        VELLORO_LANE_INLINE void operator() (Kind, L& lanesOf, const V& value) const noexcept
        {
            if constexpr (std::is_same_v<Kind, MaskIn> || std::is_same_v<Kind, MaskInOut>)
                setMask (lanesOf, l, value);
            else if constexpr (! std::is_same_v<Kind, Last> && ! std::is_same_v<Kind, Out>)
                setLane (lanesOf, l, value);
        }
    };

    // Lane l of every field back into its unit: the state always, the last sample's values
    // once a sample ran, the coefficients once the update ran.
    struct StoreLane
    {
        int l;
        bool sampled = true, filtersUpdated = true;

        template <typename Kind, typename L, typename V>
        VELLORO_LANE_INLINE void operator() (Kind, const L& lanesOf, V& field) const noexcept
        {
            if constexpr (std::is_same_v<Kind, MaskInOut>)
                field = laneSet (lanesOf, l);
            else if constexpr (std::is_same_v<Kind, InOut> || std::is_same_v<Kind, Out> || std::is_same_v<Kind, Last>
                               || std::is_same_v<Kind, Updated>)
            {
                if ((std::is_same_v<Kind, Last> && ! sampled) || (std::is_same_v<Kind, Updated> && ! filtersUpdated))
                    return;
                field = (V) lane (lanesOf, l);
            }
        }

        // Settings are never stored (and may be values worked out from the unit's fields).
        template <typename Kind, typename L, typename V>
            requires std::is_same_v<Kind, In> || std::is_same_v<Kind, MaskIn>
        VELLORO_LANE_INLINE void operator() (Kind, const L&, const V&) const noexcept {}
    };
}

namespace kelvarine::lanes
{
    // Lane l of a lane state from its unit, and back (the state's `fields` list both).
    template <typename Lanes, typename Unit>
    VELLORO_LANE_INLINE void loadLane (int l, const Unit& unit, Lanes& lanesOf) noexcept
    {
        Lanes::fields (lanesOf, unit, LoadLane { l });
    }

    template <typename Lanes, typename Unit>
    VELLORO_LANE_INLINE void storeLane (int l, const Lanes& lanesOf, Unit& unit) noexcept
    {
        Lanes::fields (lanesOf, unit, StoreLane { l });
    }
}
