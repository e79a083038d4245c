#pragma once

// The oscillator cosine's vector forms as the checks call them: velloro-cosine-check takes
// every float through them, CosineTest a sample of them.

#include "engine/Cosine.h"
#include "engine/VoiceGroupBuilds.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace velloro::cosineForms
{
    using kelvarine::lanes::Double4;
    using kelvarine::lanes::Float4;
    using kelvarine::lanes::Int4;
    using kelvarine::lanes::Long4;

    inline float fromBits (uint32_t b) noexcept { return std::bit_cast<float> (b); }
    inline uint32_t bitsOf (float x) noexcept { return std::bit_cast<uint32_t> (x); }

    // The double form in four lanes in the caller's own build (without fused multiply-adds
    // in hardware, the library's fma, which gives the same bits slowly), and whether it
    // settles each lane by itself.
    inline Float4 narrow (const Float4& x) noexcept { return kelvarine::cosine::cosLanes<Float4, Double4, Long4> (x); }

    inline Int4 settledInFour (const Float4& x) noexcept
    {
        Float4 unused;
        return kelvarine::cosine::roundedInVector<Float4, Double4, Long4> (x, unused);
    }

#if defined(__x86_64__)
    // The lanes' own builds, eight values at a time: the form with doubles in halves (needs
    // AVX2 and fused multiply-adds), and with 512-bit doubles (needs AVX-512 too).
    inline void wide (const float* x, float* y) noexcept { kelvarine::voiceGroupBuilds::cosineAvx2 (x, y); }
    inline void widest (const float* x, float* y) noexcept { kelvarine::voiceGroupBuilds::cosineAvx512 (x, y); }
#endif
}
