#pragma once

// The lanes' AVX2 forms (with fused multiply-adds), for translation units built for that
// set (VoiceLanesX86.h includes this where the target has it). The portable forms of these
// helpers, built for AVX2, widen four floats two lanes at a time and test masks word by
// word; these take one instruction each.

namespace kelvarine::lanes
{
    // Masks of eight floats or four doubles as sign bits (the halves' through those of four).
    VELLORO_LANE_INLINE unsigned laneBits (const Int8& m) noexcept { return (unsigned) _mm256_movemask_ps ((__m256) m); }
    VELLORO_LANE_INLINE bool anyOf (const Int8& m) noexcept { return ! _mm256_testz_si256 ((__m256i) m, (__m256i) m); }
    VELLORO_LANE_INLINE bool allOf (const Int8& m) noexcept { return laneBits (m) == 255; }
    VELLORO_LANE_INLINE unsigned laneBits (const Long4& m) noexcept { return (unsigned) _mm256_movemask_pd ((__m256d) m); }
    VELLORO_LANE_INLINE bool anyOf (const Long4& m) noexcept { return laneBits (m) != 0; }
    VELLORO_LANE_INLINE bool allOf (const Long4& m) noexcept { return laneBits (m) == 15; }

    VELLORO_LANE_INLINE Float8 sqrtOf (const Float8& x) noexcept { return (Float8) _mm256_sqrt_ps ((__m256) x); }

    // A table's entries lane by lane, gathered at once.
    template <>
    VELLORO_LANE_INLINE Float8 tableAt<Float8, Int8> (const float* table, const Int8& index) noexcept
    {
        return (Float8) _mm256_i32gather_ps (table, (__m256i) index, 4);
    }
    template <>
    VELLORO_LANE_INLINE Float4 tableAt<Float4, Int4> (const float* table, const Int4& index) noexcept
    {
        return (Float4) _mm_i32gather_ps (table, (__m128i) index, 4);
    }

    // Four 32-bit lanes widened to four 64-bit ones.
    template <>
    struct Convert<Double4, Float4>
    {
        static VELLORO_LANE_INLINE Double4 from (const Float4& x) noexcept { return (Double4) _mm256_cvtps_pd ((__m128) x); }
    };
    template <>
    struct Convert<Double4, Int4>
    {
        static VELLORO_LANE_INLINE Double4 from (const Int4& x) noexcept { return (Double4) _mm256_cvtepi32_pd ((__m128i) x); }
    };
    template <>
    struct Convert<Long4, Int4>
    {
        static VELLORO_LANE_INLINE Long4 from (const Int4& x) noexcept { return (Long4) _mm256_cvtepi32_epi64 ((__m128i) x); }
    };

    // a * b + c for four doubles in one instruction (the portable lane loop comes out the same
    // where the compiler sees it through, which it need not).
    VELLORO_LANE_INLINE Double4 mulAdd (const Double4& a, const Double4& b, const Double4& c) noexcept
    {
        return (Double4) _mm256_fmadd_pd ((__m256d) a, (__m256d) b, (__m256d) c);
    }
}
