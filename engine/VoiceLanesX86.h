#pragma once

// The lanes' x86 forms, chosen here by the instruction sets the translation unit is built
// for: SSE2 (every x86-64 processor), AVX2 with fused multiply-adds, AVX-512 (F, VL and
// DQ). Included by VoiceLanes.h only, between the lane types and the portable helpers,
// whose places these overloads and specialisations take. Which build runs is chosen at
// run time from the processor checks below (VoiceGroupRenderer.cpp).

#include <immintrin.h>

namespace kelvarine::lanes
{
    // Whether this processor runs the lanes' wider builds: AVX2 with fused multiply-adds
    // (and the bit count every such processor has), and AVX-512 (F, VL and DQ) for doubles
    // in 512-bit vectors. Also asked from static initialisers, possibly before the
    // library's own set-up.
    VELLORO_LANE_INLINE bool processorHasAvx2Fma() noexcept
    {
        __builtin_cpu_init();
        return __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma") && __builtin_cpu_supports ("popcnt");
    }
    VELLORO_LANE_INLINE bool processorHasAvx512() noexcept
    {
        __builtin_cpu_init();
        return __builtin_cpu_supports ("avx512f") && __builtin_cpu_supports ("avx512vl") && __builtin_cpu_supports ("avx512dq");
    }

    // Four lanes' masks as their four sign bits at once, and their square roots.
    VELLORO_LANE_INLINE unsigned laneBits (const Int4& m) noexcept { return (unsigned) _mm_movemask_ps ((__m128) m); }
    VELLORO_LANE_INLINE bool anyOf (const Int4& m) noexcept { return laneBits (m) != 0; }
    VELLORO_LANE_INLINE bool allOf (const Int4& m) noexcept { return laneBits (m) == 15; }
    VELLORO_LANE_INLINE Float4 sqrtOf (const Float4& x) noexcept { return (Float4) _mm_sqrt_ps ((__m128) x); }
}

#if defined(__AVX2__) && defined(__FMA__) && defined(__POPCNT__)
 #include "engine/VoiceLanesAvx2.h"
#endif

#if defined(__AVX2__) && defined(__FMA__) && defined(__POPCNT__) && defined(__AVX512F__) && defined(__AVX512VL__) && defined(__AVX512DQ__)
 #include "engine/VoiceLanesAvx512.h"
#endif
