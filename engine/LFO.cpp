/*
 * Prepares the modulation waveforms: a 257-entry table for the periodic shapes, a random walk
 * between moving bounds, and the settings of a fractal oscillator and an output slew. The walk
 * takes its numbers from a generator that each thread owns, so threads neither share nor disturb a
 * sequence. Call prepare first, then setRate, then setSlope: each uses values stored by the one
 * before. setWaveformCtrl can come at any point, as the table does not depend on the rate.
 */
#include "engine/LFO.h"

#include <algorithm>
#include <cmath>

namespace lfoRandom
{
    namespace
    {
        // The additive feedback generator behind rand(): x[n] = x[n-3] + x[n-31]
        // (mod 2^32), result x[n] >> 1, seeded through 16807 * x mod (2^31 - 1)
        // and warmed up by 310 draws.
        struct Stream
        {
            uint32_t state[31] {};
            int front = 3, rear = 0;

            constexpr int draw() noexcept
            {
                // The slot at front holds the oldest word, x[n-31], and rear trails it by three
                // places, x[n-3]. Unsigned addition supplies the mod 2^32.
                state[front] += state[rear];
                const auto result = (int) (state[front] >> 1);
                // The two positions stay three apart, so they never wrap in the same draw and one
                // else-if covers both.
                if (++front >= 31)
                {
                    front = 0;
                    ++rear;
                }
                else if (++rear >= 31)
                {
                    rear = 0;
                }
                return result;
            }

            constexpr void seed (unsigned int s) noexcept
            {
                // Zero would stay zero under the multiplication below and leave a state that draws
                // nothing but zeros.
                if (s == 0)
                    s = 1;
                auto word = (int32_t) s;
                state[0] = (uint32_t) word;
                for (int i = 1; i < 31; ++i)
                {
                    // Splitting word by 127773 gives 16807 * word mod (2^31 - 1) without a wide
                    // product, as 127773 * 16807 + 2836 = 2^31 - 1. A negative result is lifted by
                    // the modulus. Seed 1 yields 16807 next.
                    const int64_t hi = word / 127773, lo = word % 127773;
                    word = (int32_t) (16807 * lo - 2836 * hi);
                    if (word < 0)
                        word += 2147483647;
                    state[i] = (uint32_t) word;
                }
                front = 3;
                rear = 0;
                for (int i = 0; i < 310; ++i)
                    draw();
            }
        };

        constexpr Stream seededStream (unsigned int s) noexcept
        {
            Stream stream;
            stream.seed (s);
            return stream;
        }

        // Each thread starts where rand() starts. Computed at compile time, so the
        // thread-local copy needs no run-time initialisation on the audio thread.
        thread_local Stream stream = seededStream (1);
    }

    int next() noexcept { return stream.draw(); }
    void seed (unsigned int s) noexcept { stream.seed (s); }
}

//==============================================================================
float hapticLFO::tick() noexcept
{
    // The turn at the bottom leaves the flags unequal, so the next tick draws new bounds and
    // slopes. The turn at the top sets both flags, so one draw serves the whole rise and fall.
    if (rising != wasRising)
    {
        constexpr float scale = 4.65661287e-10f; // 2^-31
        const auto u1 = (float) lfoRandom::next() * scale;
        const auto u2 = (float) lfoRandom::next() * scale;
        upperBound = 0.1f + 0.9f * ((float) lfoRandom::next() * scale);
        lowerBound = -(0.1f + 0.9f * ((float) lfoRandom::next() * scale));
        upStep = 2.0f * (baseSpeed + rateSpread * u1) * inverseRate;
        downStep = 2.0f * (baseSpeed + rateSpread * u2) * inverseRate;
    }

    if (rising)
    {
        value += upStep;
        wasRising = true;
        if (value >= upperBound)
        {
            rising = false;
            value -= downStep;
            wasRising = false;
        }
    }
    else
    {
        if (value >= upperBound)
            rising = false;
        value -= downStep;
        wasRising = false;
    }

    if (lowerBound >= value)
        rising = true;

    // One-pole low-pass that uses the difference from the previous tick, so a change in value
    // shows one sample later. The new difference must be taken before output is overwritten.
    const auto newOutput = output + smoothing * lastDifference;
    lastDifference = (double) value - output;
    output = newOutput;
    return (float) output;
}

void hapticLFO::prepare (float newSampleRate) noexcept
{
    sampleRate = newSampleRate > 0.0f ? newSampleRate : 44100.0f;
    inverseRate = 1.0f / sampleRate;
    const auto cutoff = std::max (0.1f, std::min (0.125f * sampleRate, rateSpread));
    smoothing = 2.0 * 3.14159265358979323846 / (double) sampleRate * (double) cutoff;
}

//==============================================================================
LFO::LFO (float rate)
    : sampleRate (rate), phaseIncrement (phaseIncrementFor (1.0f, rate))
{
    fillTable (1);
}

uint32_t LFO::phaseIncrementFor (float hz, float rate) noexcept
{
    if (! (rate > 0.0f))
        return 0;
    // A full cycle is 256 * 2^24 = 2^32, so a 32-bit phase wraps by itself. 1 Hz at 48000 gives
    // 89478.
    const auto increment = (double) hz * 256.0 / (double) rate * 16777216.0;
    // At or beyond the sample rate the increment saturates just below one cycle.
    if (! (increment > 0.0))
        return 0;
    return increment >= 4294967295.0 ? 0xFFFFFFFFu : (uint32_t) increment;
}

void LFO::setRate (float hz) noexcept
{
    // A negative or non-finite rate would send the random walk off without bound.
    if (! (hz >= 0.0f && hz < 3.0e38f))
        hz = 0.0f;

    phaseIncrement = phaseIncrementFor (hz, sampleRate);

    random.baseSpeed = 0.5f * hz;
    random.rateSpread = 1.5f * hz;
    // The inner max keeps the upper limit from falling below 0.1, which std::clamp requires.
    const auto cutoff = std::clamp (1.5f * hz, 0.1f, std::max (0.1f, 0.125f * random.sampleRate));
    random.smoothing = 2.0 * 3.14159265358979323846 / (double) random.sampleRate * (double) cutoff;

    // The 0.01 Hz fallback keeps the period's division finite when the rate is zero.
    fractalRate = 0.5f * hz > 0.0f ? 0.5f * hz : 0.01f;
    fractalPeriod = (int64_t) (fractalSampleRate / fractalRate + 0.5f);

    rateHz = hz;
}

void LFO::prepare (float newSampleRate) noexcept
{
    const auto r = newSampleRate > 0.0f ? newSampleRate : 44100.0f;
    sampleRate = r;
    fractalSampleRate = r;
    slewSampleRate = r;
    random.prepare (r);

    slewOn = true;
    slope = 0.01f;
    slewRate = 1.0f;
    // Same formula as in setSlope, for 1 Hz and slope 0.01.
    slewStep = newSampleRate > 0.0f ? 100.0f / newSampleRate : 0.0f;
}

void LFO::setSlope (float newSlope) noexcept
{
    if (! (rateHz > 0.0f))
        return;

    slewOn = true;
    // Slope is the share of a cycle that a change of 1 takes: 2 Hz, slope 0.5 and 48000 give 12000
    // samples, a quarter second.
    slope = newSlope;
    slewRate = rateHz;
    if (! (slewSampleRate > 0.0f))
        slewStep = 0.0f;
    else if (! (slope > 0.0f))
        slewStep = 1.0f;
    else
        slewStep = rateHz / (slope * slewSampleRate);
}

bool LFO::setWaveformCtrl (int control) noexcept
{
    static constexpr int32_t indexForControl[] = { -1, 1, 0, 3, 5, 6, 7, 8, 9 };

    if (control < 1 || control > 8)
        return false;

    const auto index = indexForControl[control];
    // Repeating the current control neither refills the table nor restarts the fractal value.
    if (index != waveIndex)
    {
        waveIndex = index;
        if (index == 6)
            fractalY = 0.5f;
        else if (index != 5)
            fillTable (index);
    }
    return true;
}

void LFO::fillTable (int index) noexcept
{
    switch (index)
    {
        case 1: // sine; the guard is sin (2 pi) in single precision
            for (int i = 0; i <= 256; ++i)
                table[i] = std::sin (6.28318530717958647692f * (float) i / 256.0f);
            break;

        case 0: // triangle
            for (int j = 0; j < 64; ++j)
            {
                table[j] = (float) j / 64.0f;
                table[64 + j] = (float) (64 - j) / 64.0f;
                table[128 + j] = (float) -j / 64.0f;
                table[192 + j] = (float) (j - 64) / 64.0f;
            }
            // Entry 256 repeats the first entry, so the step across the cycle's end is continuous.
            table[256] = 0.0f;
            break;

        case 3: // square
            for (int i = 0; i < 256; ++i)
                table[i] = i < 128 ? 1.0f : -1.0f;
            table[256] = 1.0f;
            break;

        case 7: // five steps up, five down
            for (int i = 0; i < 128; ++i)
            {
                // The factor 4.8 keeps floor at 4 or less, giving the levels -1, -0.5, 0, 0.5 and
                // 1.
                table[i] = 2.0f * (std::floor ((float) i / 128.0f * 4.8f) * 0.25f) - 1.0f;
                table[128 + i] = 1.0f - 2.0f * (std::floor ((float) i / 128.0f * 4.8f) * 0.25f);
            }
            table[256] = -1.0f;
            break;

        case 8: // stairs down
            for (int i = 0; i < 256; ++i)
                table[i] = 1.0f - 2.0f * (std::floor ((float) i / 255.0f * 4.8f) * 0.25f);
            table[256] = 1.0f;
            break;

        case 9: // stairs up
            for (int i = 0; i < 256; ++i)
                table[i] = 2.0f * (std::floor ((float) i / 255.0f * 4.8f) * 0.25f) - 1.0f;
            table[256] = -1.0f;
            break;

        default:
            break;
    }
}
