/*
 * Moves the envelope between stages on note events and turns its times in seconds into the
 * per-sample steps that tick() applies. keyOn leaves level alone, so a sounding voice climbs on
 * from where it is. The gate follows the key even while hold keeps noteOff from starting the
 * release.
 */
#include "engine/BestADSR.h"

#include <algorithm>
#include <cmath>

void BestADSR::keyOn (int velocity, int keyNumber, bool) noexcept
{
    gate = true;
    loopCount = 0;

    const auto v = std::clamp ((float) velocity / 127.0f, 0.0f, 1.0f);
    velocityGain = v * v * velocitySensitivity + (1.0f - velocitySensitivity);

    // From silence the new gain applies at once; while sounding it glides in tick().
    if (level <= floorLevel)
        appliedGain = velocityGain;

    state = attack;
    key = keyNumber;
    updateCoefficients();
}

void BestADSR::noteOff() noexcept
{
    gate = false;
    if (! hold && state != idle)
        state = release;
}

void BestADSR::setSampleRate (float newRate) noexcept
{
    sampleRate = newRate > 0.0f ? newRate : 44100.0f;
    gainSlewStep = 1.0f / (0.02f * sampleRate);
    updateCoefficients();
}

void BestADSR::updateCoefficients() noexcept
{
    const auto r = sampleRate;
    // A curve at or below zero would make the decay grow instead of fall.
    const auto c = std::max (curve, 1.0e-6f);

    attackStep = attackTime * r > 1.0f ? 1.0f / (attackTime * r) : 1.0f;

    // Decay aims c below the sustain level, so it meets that level in finite time. With curve
    // 0.032, k = ln (32.25), about 3.47, and a fall from 1 to 0 takes decayTime.
    const auto k = std::log ((c + 1.0f) / c);
    decayCoefficient = std::exp (-k / std::max (decayTime * r, 1.0f));
    decayOffset = (1.0f - decayCoefficient) * (sustainLevel - c);

    releaseCoefficient = std::exp (-k / std::max (releaseTime * r, 1.0f));
    releaseOffset = -(1.0f - releaseCoefficient) * c;

    sustainSlewStep = 1.0f / (0.02f * r);
    const auto fastSamples = fastReleaseMs * 0.001f * r;
    fastReleaseStep = fastSamples > 1.0f ? 1.0f / fastSamples : 1.0f;
}
