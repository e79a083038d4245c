/*
 * Derives filter constants from the sample rate and maps one control value to a rising, falling or
 * steady level. The high-pass coefficient depends on the inverseRate set by prepare(), so a rate
 * change makes it stale.
 */
#include "engine/Noise_Gen.h"

#include <algorithm>
#include <cmath>

void Noise_Gen::prepare (float deviceRate) noexcept
{
    rate = std::max (deviceRate, 16000.0f);
    inverseRate = 1.0f / rate;
    // Stays 10 Hz below Nyquist: 23990 at 48 kHz.
    bandLimit = 0.5 * (double) rate - 10.0;
    bandSampleRate = (double) rate;
    bandScale = 3.14159265358979323846 / (double) rate;

    s1 = s2 = 0.0;
    highPassState1 = highPassState2 = 0.0f;
}

void Noise_Gen::computeHighPassCoefficient (float hz) noexcept
{
    // Stored unclamped, as requested.
    lastHighPassHz = hz;
    lastInverseRate = inverseRate;
    lastTwoPi = twoPi;
    const auto fh = std::clamp (hz, 20.0f, 20000.0f);
    highPassCoefficient = 1.0f / (1.0f + fh * inverseRate * twoPi);
}

void NoiseLevelEnvelope::setFromParameter (float e, float voiceRate) noexcept
{
    const auto r = voiceRate > 0.0f ? voiceRate : 44100.0f;
    e = std::clamp (e, 0.0f, 1.0f); // outside the parameter's range a time could reach zero

    if (e <= 0.495f)
    {
        mode = rise;
        startLevel = 0.0f;
        // Full ramp time in milliseconds: e = 0 gives 20, e = 0.495 about 2000.
        attackStep = 1.0f / (r * (std::floor (e * 4000.0f) + 20.0f) * 0.001f);
    }
    else if (e >= 0.505f)
    {
        mode = fall;
        startLevel = 1.0f;
        // Near 0.505 this is roughly 20 ms, at 1 about 2000.
        decayStep = 1.0f / (r * (std::floor ((e - 0.495f) * 4000.0f) - 20.0f) * 0.001f);
    }
    else
    {
        mode = steady;
        startLevel = 1.0f;
        // Only this mode sets level directly; the ramps set startLevel and a step.
        level = 1.0f;
    }
}
