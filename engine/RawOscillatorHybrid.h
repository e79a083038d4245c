#pragma once

#include <cstdint>

// The HQ stage of the phase-distortion oscillator: two cascaded trapezoidal
// state-variable low-passes (Butterworth damping) at 20 kHz, run at the oscillator's
// four-times rate so its harmonics above the audio band are removed before decimation.
class RawOscillatorHQFilter
{
public:
    // Coefficients for the rate the filter runs at (the oscillator's rate).
    void prepare (float oscillatorRate) noexcept;
    void reset() noexcept;
    float processSample (float x) noexcept;

    static constexpr float damping = 1.4144272f;
    static constexpr float cutoffRadians = 62831.855f; // 2 pi x 10 kHz: tan's argument is pi fc / rate

    float a1 = 1.0f, a2 = 0.0f, a3 = 0.0f;

    struct Stage
    {
        float ic1 = 0.0f, ic2 = 0.0f;
    };
    Stage stages[2];
};

// Phase-distortion oscillator: each cycle rises in a straight line from -1 to +1 up to
// a movable break point, then falls back through an odd number of cosine half periods
// (the mean of two cosines with different counts). A change of the count cross-fades
// from the old to the new shape over fadeLength samples.
class RawOscillatorHybrid
{
public:
    // Rate of the oscillator (device rate x oversampling) and the start state the voice
    // gives it on preparation and when the HQ switch changes.
    void prepare (float oscillatorRate) noexcept;
    // Start of a new note at noteFrequency Hz.
    void resetToNote (float noteFrequency) noexcept;
    // The controls the voice writes before every process() call.
    void setControls (float frequencyHz, float shape, uint32_t harmonicIndex, float widthFactor) noexcept;
    float process() noexcept;

    // One sample at the device rate: `oversampling` steps with the same controls; with more
    // than one step each value passes the HQ filter and the last filtered value is returned.
    float renderSample (RawOscillatorHQFilter& hqFilter, int oversampling,
                        float frequencyHz, float shape, uint32_t harmonicIndex, float widthFactor) noexcept;

    float rate = 44100.0f;
    float frequency = 261.0f;
    float shapeTarget = 0.338f;       // break point 0.2..0.89; holds the smoothed value after each step
    float multiplier1 = 1.0f, multiplier2 = 1.0f;
    float phase = 0.1f;
    float phaseIncrement = 0.0f;
    float previousMultiplier1 = 1.0f, previousMultiplier2 = 1.0f;
    float smoothing = 1.0f;           // one-pole coefficient of the break point, 1.4 ms
    float smoothedShape = 0.0f;
    uint32_t fadeLength = 1024;
    uint32_t fadeCounter = 0;
    uint32_t lastHarmonic = 8;
    float fadeStep = 1.0f / 1023.0f;
    bool fading = false;
    bool started = false;
    uint32_t harmonic = 8;
    float harmonicWidth = 7.0f;
};
