#include "engine/RawOscillatorHybrid.h"

#include <cmath>

namespace
{
    constexpr float pi = 3.14159265358979f;
}

//==============================================================================
bool kelvarine::cosine::doubleFormIsTheLibrarys() noexcept
{
    for (const float probe : libraryRoundsOtherwiseAt)
    {
        // Read at run time: the compiler would work out std::cos of a constant with an
        // exactly rounded cosine of its own, not the library's.
        const volatile float opaque = probe;
        const float x = opaque;
        const lanes::Float4 v = cosLanes<lanes::Float4, lanes::Double4, lanes::Long4> (lanes::Float4 { x, -x, x, -x });
        if (v[0] != std::cos (x) || v[1] != std::cos (-x))
            return false;
    }
    return true;
}

const bool kelvarine::cosine::doubleFormInUse = kelvarine::cosine::doubleFormIsTheLibrarys();

//==============================================================================
void RawOscillatorHQFilter::prepare (float oscillatorRate) noexcept
{
    // Below a rate of about 40 kHz the 20 kHz cutoff passes Nyquist and tan() would turn
    // the filter unstable; the cutoff then stays just below Nyquist.
    float w = oscillatorRate > 0.0f ? cutoffRadians / oscillatorRate : 0.49f * pi;
    if (! (w < 0.49f * pi))
        w = 0.49f * pi;

    // Gain of the trapezoidal integrators: at 176400 Hz w is about 0.356 and g about 0.372, which
    // puts a1 near 0.60.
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
    using Lanes = RawOscillatorLanes<kelvarine::lanes::Pack<1>>;
    Lanes::FilterState state;
    Lanes::FilterSetup setup;
    Lanes::load (0, *this, state, setup);
    const float y = Lanes::filter (state, setup, x);
    Lanes::store (0, *this, state);
    return y;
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
    // With started false the next step adopts its half-period count without a fade, so
    // lastHarmonic needs no reset here.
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
    using Lanes = RawOscillatorLanes<kelvarine::lanes::Pack<1>>;
    Lanes::State state;
    Lanes::Setup setup;
    Lanes::load (0, *this, state, setup);
    const float v = Lanes::process (state, setup, { phaseIncrement, shapeTarget, (int32_t) harmonic, harmonicWidth });
    // This also writes the smoothed break point into shapeTarget, so another call without
    // setControls() would hold the break point where it is.
    Lanes::store (0, *this, state);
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

    // Each step smooths towards the wanted break point (a step leaves the smoothed one).
    float out = 0.0f;
    for (int i = 0; i < oversampling; ++i)
    {
        setControls (frequencyHz, shape, harmonicIndex, widthFactor);
        // Even the values that are dropped pass the filter, because its state has to advance at
        // the oscillator's rate.
        out = hqFilter.processSample (process());
    }
    return out;
}
