#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

// One delay line of the chorus: a power-of-two ring read at a fractional
// position with 4-point, third-order Hermite interpolation.
class ModulatedDelay
{
public:
    explicit ModulatedDelay (double sampleRate)
    {
        size = 1;
        const int wanted = std::max (8, (int) (2.0 * sampleRate));
        while (size < wanted)
            size <<= 1;
        mask = size - 1;
        buffer.assign ((size_t) size, 0.0f);
    }

    // Catmull-Rom through x0 (t = 0) and x1 (t = 1), computed in double.
    static float hermite (float xm1, float x0, float x1, float x2, double t) noexcept
    {
        const double c1 = 0.5 * ((double) x1 - xm1);
        const double c2 = (double) xm1 - 2.5 * x0 + 2.0 * x1 - 0.5 * x2;
        const double c3 = 0.5 * ((double) x2 - xm1) + 1.5 * ((double) x0 - x1);
        return (float) (((c3 * t + c2) * t + c1) * t + x0);
    }

    // Reads `data` (a ring of mask + 1 samples) at fractional `position`.
    static float readAt (const float* data, int ringMask, double position) noexcept
    {
        const double whole = std::floor (position);
        const double t = position - whole;
        const int i = (int) whole;
        return hermite (data[(i - 1) & ringMask], data[i & ringMask],
                        data[(i + 1) & ringMask], data[(i + 2) & ringMask], t);
    }

    // Reads `delay` samples behind the write position, then writes `input`.
    float process (float input, double delay) noexcept
    {
        delaySamples = delay;
        double position = (double) writeIndex - delay;
        if (position < 0.0)
            position += (double) size;

        previous = current;
        float v = readAt (buffer.data(), mask, position);
        if (std::abs (v) <= 1.0e-8f)
            v = 0.0f;
        current = v;

        buffer[(size_t) writeIndex] = input;
        writeIndex = (writeIndex + 1) & mask;
        return current;
    }

    void clear() noexcept { std::fill (buffer.begin(), buffer.end(), 0.0f); }

    std::vector<float> buffer;
    double delaySamples = 1400.0;
    int writeIndex = 0;
    int size = 1;
    int mask = 0;
    float current = 0.0f, previous = 0.0f;
};
