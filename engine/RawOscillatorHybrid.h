#pragma once

// Stand-in for the phase-distortion oscillator until its own branch lands; same interface.
#include <cmath>
#include <cstdint>

class RawOscillatorHybrid
{
public:
    float process() noexcept
    {
        const float s = smoothedShape + (shapeTarget - smoothedShape) * smoothing;
        smoothedShape = shapeTarget = s;
        const uint32_t n = harmonic;
        float t = 1.0f;
        bool fade = false;
        if (! started) { lastHarmonic = n; started = true; fading = false; }
        else if (! fading && n != lastHarmonic) { fading = true; fadeCounter = 0; }
        if (fading)
        {
            t = fadeStep * (float) fadeCounter;
            if (++fadeCounter >= fadeLength) { fading = false; lastHarmonic = n; }
            else fade = true;
        }
        const float inv = 1.0f / (1.0f - s);
        multiplier1 = (2.0f * (float) n + 1.0f) * inv;
        multiplier2 = (2.0f * std::floor ((float) n * harmonicWidth) + 1.0f) * inv;
        if (! fade) { previousMultiplier1 = multiplier1; previousMultiplier2 = multiplier2; }
        const float p = phase;
        float v;
        if (s >= p) v = 2.0f * p / s - 1.0f;
        else
        {
            const float x = (p - s) * 3.14159265f;
            const float vNew = (std::cos (multiplier1 * x) + std::cos (multiplier2 * x)) * 0.5f;
            if (fade)
            {
                const float vOld = (std::cos (previousMultiplier1 * x) + std::cos (previousMultiplier2 * x)) * 0.5f;
                v = t * vNew + (1.0f - t) * vOld;
            }
            else v = vNew;
        }
        phase += phaseIncrement;
        if (phase >= 1.0f) phase -= 1.0f;
        return v;
    }

    float rate = 44100.0f, frequency = 261.0f, shapeTarget = 0.338f, multiplier1 = 1.0f, multiplier2 = 1.0f;
    float phase = 0.1f, phaseIncrement = 0.0f, previousMultiplier1 = 1.0f, previousMultiplier2 = 1.0f;
    float smoothing = 0.0f, smoothedShape = 0.0f;
    uint32_t fadeLength = 1024, fadeCounter = 0, lastHarmonic = 8;
    float fadeStep = 1.0f / 1023.0f;
    bool fading = false, started = false;
    uint32_t harmonic = 8;
    float harmonicWidth = 7.0f;
};
