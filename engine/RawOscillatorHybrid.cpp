#include "engine/RawOscillatorHybrid.h"

#include <cmath>

namespace
{
    constexpr float pi = 3.14159265358979f;
}

//==============================================================================
void RawOscillatorHQFilter::prepare (float oscillatorRate) noexcept
{
    // Below a rate of about 40 kHz the 20 kHz cutoff passes Nyquist and tan() would turn
    // the filter unstable; the cutoff then stays just below Nyquist.
    float w = oscillatorRate > 0.0f ? cutoffRadians / oscillatorRate : 0.49f * pi;
    if (! (w < 0.49f * pi))
        w = 0.49f * pi;

    const float g = std::tan (w);
    a1 = 1.0f / ((g + damping) * g + 1.0f);
    a2 = g * a1;
    a3 = g * a2;
}

void RawOscillatorHQFilter::reset() noexcept
{
    for (auto& s : stages)
        s = {};
}

float RawOscillatorHQFilter::processSample (float x) noexcept
{
    for (auto& s : stages)
    {
        const float h = x - s.ic2;
        const float b = a1 * s.ic1 + a2 * h;
        const float l = s.ic2 + a2 * s.ic1 + a3 * h;
        s.ic1 = 2.0f * b - s.ic1;
        s.ic2 = 2.0f * l - s.ic2;
        x = l;
    }
    return x;
}

//==============================================================================
void RawOscillatorHybrid::prepare (float oscillatorRate) noexcept
{
    rate = oscillatorRate;
    smoothing = rate > 0.0f ? 1.0f - std::exp (-1.0f / (rate * 0.0014f)) : 1.0f;
    resetToNote (261.0f);
}

void RawOscillatorHybrid::resetToNote (float noteFrequency) noexcept
{
    fading = started = false;
    fadeCounter = 0;
    smoothedShape = 0.0f;
    phase = 0.1f;
    shapeTarget = 0.338f;
    harmonic = 8;
    harmonicWidth = 7.0f;
    frequency = noteFrequency;
    phaseIncrement = rate > 0.0f ? frequency / rate : 0.0f;
    fadeLength = 1024;
    fadeStep = 1.0f / 1023.0f;
}

void RawOscillatorHybrid::setControls (float frequencyHz, float shape, uint32_t harmonicIndex, float widthFactor) noexcept
{
    frequency = frequencyHz;
    phaseIncrement = rate > 0.0f ? frequency / rate : 0.0f;
    shapeTarget = shape;
    harmonic = harmonicIndex;
    harmonicWidth = widthFactor;
}

float RawOscillatorHybrid::process() noexcept
{
    const float s = smoothedShape + (shapeTarget - smoothedShape) * smoothing;
    smoothedShape = shapeTarget = s;

    const uint32_t n = harmonic;
    bool crossFade = false;
    float t = 0.0f;

    if (! started)
    {
        lastHarmonic = n;
        started = true;
        if (fading)
        {
            crossFade = true;
            t = 1.0f;
        }
    }
    else if (fading || n != lastHarmonic)
    {
        if (! fading)
        {
            fading = true;
            fadeCounter = 0;
        }

        t = fadeStep * (float) fadeCounter;
        if (++fadeCounter >= fadeLength)
        {
            fading = false;
            lastHarmonic = n;
        }
        else
        {
            crossFade = true;
        }
    }

    // Odd half-period counts make the cosines end at -1 where the next rise starts.
    const float fall = 1.0f - s;
    multiplier1 = (2.0f * (float) n + 1.0f) / fall;
    multiplier2 = (2.0f * std::trunc ((float) n * harmonicWidth) + 1.0f) / fall;

    if (! crossFade)
    {
        previousMultiplier1 = multiplier1;
        previousMultiplier2 = multiplier2;
    }

    const float p = phase;
    float v;
    if (s >= p)
    {
        v = 2.0f * p / s - 1.0f;
    }
    else
    {
        const float x = (p - s) * pi;
        v = (std::cos (multiplier1 * x) + std::cos (multiplier2 * x)) * 0.5f;
        if (crossFade)
        {
            const float old = (std::cos (previousMultiplier1 * x) + std::cos (previousMultiplier2 * x)) * 0.5f;
            v = t * v + (1.0f - t) * old;
        }
    }

    // More than a cycle per sample is possible at the top of the keyboard with HQ off.
    phase += phaseIncrement;
    if (phase >= 1.0f)
        phase -= std::floor (phase);

    return v;
}

float RawOscillatorHybrid::renderSample (RawOscillatorHQFilter& hqFilter, int oversampling,
                                         float frequencyHz, float shape, uint32_t harmonicIndex, float widthFactor) noexcept
{
    if (oversampling <= 1)
    {
        setControls (frequencyHz, shape, harmonicIndex, widthFactor);
        return process();
    }

    float out = 0.0f;
    for (int i = 0; i < oversampling; ++i)
    {
        setControls (frequencyHz, shape, harmonicIndex, widthFactor);
        out = hqFilter.processSample (process());
    }
    return out;
}
