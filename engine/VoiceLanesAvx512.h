#pragma once

// The lanes' AVX-512 forms (F, VL and DQ), for translation units built for that set
// (VoiceLanesX86.h includes this where the target has it, after the AVX2 forms): masks of
// 512-bit vectors to mask registers, eight lanes widened at once, and lanes packed
// together and back.

namespace kelvarine::lanes
{
    VELLORO_LANE_INLINE unsigned laneBits (const Long8Full& m) noexcept { return (unsigned) _mm512_movepi64_mask ((__m512i) m); }
    VELLORO_LANE_INLINE bool anyOf (const Long8Full& m) noexcept { return laneBits (m) != 0; }
    VELLORO_LANE_INLINE bool allOf (const Long8Full& m) noexcept { return laneBits (m) == 255; }

    VELLORO_LANE_INLINE Double8Full mulAdd (const Double8Full& a, const Double8Full& b, const Double8Full& c) noexcept
    {
        return (Double8Full) _mm512_fmadd_pd ((__m512d) a, (__m512d) b, (__m512d) c);
    }

    // Eight 32-bit lanes widened to eight 64-bit ones, and 64-bit masks narrowed.
    template <>
    struct Convert<Double8Full, Float8>
    {
        static VELLORO_LANE_INLINE Double8Full from (const Float8& x) noexcept { return (Double8Full) _mm512_cvtps_pd ((__m256) x); }
    };
    template <>
    struct Convert<Double8Full, Int8>
    {
        static VELLORO_LANE_INLINE Double8Full from (const Int8& x) noexcept { return (Double8Full) _mm512_cvtepi32_pd ((__m256i) x); }
    };
    template <>
    struct Convert<Long8Full, Int8>
    {
        static VELLORO_LANE_INLINE Long8Full from (const Int8& x) noexcept { return (Long8Full) _mm512_cvtepi32_epi64 ((__m256i) x); }
    };
    template <>
    struct Convert<Int8, Long8Full>
    {
        static VELLORO_LANE_INLINE Int8 from (const Long8Full& x) noexcept { return (Int8) _mm512_cvtepi64_epi32 ((__m512i) x); }
    };

    // Lanes packed together by their mask bits and back, one instruction each way.
    VELLORO_LANE_INLINE int compressLanes (unsigned bits, const Float8& x, float* out) noexcept
    {
        _mm256_storeu_ps (out, _mm256_maskz_compress_ps ((__mmask8) bits, (__m256) x));
        return bitCount (bits & 255u);
    }
    VELLORO_LANE_INLINE void expandLanes (unsigned bits, const float* in, Float8& out) noexcept
    {
        out = (Float8) _mm256_maskz_expand_ps ((__mmask8) bits, _mm256_loadu_ps (in));
    }
}
