#pragma once

// The key tilt's log2 and power of ten as every form of the lanes rounds them, beside the
// forms that take their terms one after another (as the lanes did before): velloro-tilt-check
// takes every float through them, Log2Exp2Test a sample of them.

#include "engine/VoiceGroupBuilds.h"
#include "engine/VoiceSteps.h"

#include <bit>
#include <cstdint>

namespace velloro::tiltForms
{
    using kelvarine::lanes::Float4;

    inline float fromBits (uint32_t b) noexcept { return std::bit_cast<float> (b); }
    inline uint32_t bitsOf (float x) noexcept { return std::bit_cast<uint32_t> (x); }

    // What every form must give: the terms one after another, rounded to float (a value
    // out of the double form's range takes the library's log2).
    inline float octavesExpected (float ratio) noexcept { return kelvarine::log2exp2::log2Rounded (ratio); }
    inline float powerExpected (float x) noexcept
    {
        return (float) kelvarine::log2exp2::exp2<double, long long> ((double) x * 3.32192809488736234787);
    }

    // One voice alone, and four lanes on the caller's own build.
    using One = voiceSteps::KeyTilt<kelvarine::lanes::Pack<1>>;
    using Four = voiceSteps::KeyTilt<kelvarine::lanes::Pack<4>>;
    inline float octavesOne (float ratio) noexcept { return One::octavesOf (ratio); }
    inline float powerOne (float x) noexcept { return One::power (x); }
    inline Float4 octavesFour (const Float4& ratio) noexcept { return Four::octavesOf (ratio); }
    inline Float4 powerFour (const Float4& x) noexcept { return Four::power (x); }

#if defined(__x86_64__)
    // The lanes' own builds: AVX2 sixteen values at a time (eight lanes, then four and
    // four), AVX-512 eight (run only where the processor has the set).
    inline void octavesWide (const float* x, float* y) noexcept { kelvarine::voiceGroupBuilds::tiltOctavesAvx2 (x, y); }
    inline void powerWide (const float* x, float* y) noexcept { kelvarine::voiceGroupBuilds::tiltPowerAvx2 (x, y); }
    inline void octavesWidest (const float* x, float* y) noexcept { kelvarine::voiceGroupBuilds::tiltOctavesAvx512 (x, y); }
    inline void powerWidest (const float* x, float* y) noexcept { kelvarine::voiceGroupBuilds::tiltPowerAvx512 (x, y); }
#endif
}
