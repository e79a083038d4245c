#pragma once

#include <cmath>
#include <cstdint>

// The random-walk modulator of the chorus lines: a walk that runs linearly
// between random bounds within +-(0.1 .. 1) at random speeds, smoothed by a
// one-pole with one sample of delay, read the way the voice LFO reads its
// random waveform (three steps per output, scaled by 1.2 and held to +-1).
// Its random numbers come from a generator of its own, not the C library's
// rand(), which takes a lock and so does not belong on the audio thread.
class RandomWalkLFO
{
public:
    explicit RandomWalkLFO (float sampleRateToUse, std::uint32_t seed = 1u)
        : sampleRate (sampleRateToUse), randomState (seed != 0 ? seed : 1u)
    {
        smoothing = 2.0 * 3.14159265358979323846 * std::fmin (0.125 * walkRate, 1.5) / walkRate;
    }

    // The rate setting of the walk for `hz`.
    void setRate (float hz) noexcept
    {
        baseSpeed = 0.5f * hz;
        rateSpread = 1.5f * hz;
        const double rate = sampleRate > 0.0f ? (double) sampleRate : 44100.0;
        const double limited = std::fmax (0.1, std::fmin (1.5 * (double) hz, 0.125 * rate));
        smoothing = 2.0 * 3.14159265358979323846 / rate * limited;
        rateHz = hz;
    }

    // Next value in -1 .. 1.
    float tick() noexcept
    {
        if (1.2f * walkTick() < -1.0f)
            return -1.0f;
        if (1.2f * walkTick() > 1.0f)
            return 1.0f;
        return 1.2f * walkTick();
    }

    float getRate() const noexcept { return rateHz; }

private:
    // Uniform in [0, 1): 31 random bits scaled by 2^-31.
    float nextUniform() noexcept
    {
        randomState ^= randomState << 13;
        randomState ^= randomState >> 17;
        randomState ^= randomState << 5;
        return (float) (randomState >> 1) * (1.0f / 2147483648.0f);
    }

    float walkTick() noexcept
    {
        if (rising != wasRising)
        {
            const float u1 = nextUniform(), u2 = nextUniform(), u3 = nextUniform(), u4 = nextUniform();
            upperBound = 0.1f + 0.9f * u3;
            lowerBound = -(0.1f + 0.9f * u4);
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

        const double next = output + smoothing * lastDifference;
        lastDifference = (double) value - output;
        output = next;
        return (float) output;
    }

    static constexpr float walkRate = 48000.0f;

    float sampleRate;
    float rateHz = 1.0f;
    std::uint32_t randomState;

    float inverseRate = 1.0f / walkRate;
    float upStep = 0.1f, downStep = 0.1f;
    float baseSpeed = 0.5f, rateSpread = 1.5f;
    float value = 0.0f, upperBound = 1.0f, lowerBound = -1.0f;
    bool rising = true, wasRising = false;
    double output = 0.0, smoothing = 0.0, lastDifference = 0.0;
};
