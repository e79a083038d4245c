#pragma once

// The oscillator cosine's vector forms as the checks call them: velloro-cosine-check takes
// every float through them, CosineTest a sample of the widest.

#include "engine/Cosine.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace velloro::cosineForms
{
    using kelvarine::lanes::Double4;
    using kelvarine::lanes::Float4;
    using kelvarine::lanes::Float8;
    using kelvarine::lanes::Int4;
    using kelvarine::lanes::Long4;

    inline float fromBits (uint32_t b) noexcept { return std::bit_cast<float> (b); }
    inline uint32_t bitsOf (float x) noexcept { return std::bit_cast<uint32_t> (x); }

    // Each needs a processor with AVX2 and fused multiply-adds (kelvarine::lanes::processorHasAvx2Fma).
#pragma GCC push_options
#pragma GCC target ("avx2,fma")
    // The double form in four lanes, as the eight-lane form runs it on each half's doubles.
    inline Float4 narrow (const Float4& x) noexcept { return kelvarine::cosine::cosLanes<Float4, Double4, Long4> (x); }

    // Whether the four-lane double form settles each lane by itself.
    inline Int4 settledInFour (const Float4& x) noexcept
    {
        Float4 unused;
        return kelvarine::cosine::roundedInVector<Float4, Double4, Long4> (x, unused);
    }

    // Eight lanes through memory: a vector argument would pass differently to and from AVX2 code.
    __attribute__ ((noinline)) inline void wide (const float* x, float* y) noexcept
    {
        Float8 v;
        std::memcpy (&v, x, sizeof (v));
        v = kelvarine::cosine::cos (v);
        std::memcpy (y, &v, sizeof (v));
    }
#pragma GCC pop_options

    // Eight lanes with their doubles in one 512-bit vector: also needs AVX-512
    // (kelvarine::lanes::processorHasAvx512).
#pragma GCC push_options
#pragma GCC target ("avx2,fma,avx512f,avx512vl,avx512dq")
    __attribute__ ((noinline)) inline void widest (const float* x, float* y) noexcept
    {
        Float8 v;
        std::memcpy (&v, x, sizeof (v));
        v = kelvarine::cosine::cosOfLanes<kelvarine::lanes::Pack8Full> (v);
        std::memcpy (y, &v, sizeof (v));
    }
#pragma GCC pop_options
}
