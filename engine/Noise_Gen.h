#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>

// Pink noise by the Voss-McCartney scheme: a white draw every call plus N - 1 octave
// rows, row k redrawn every 2^k calls, fed by a linear congruential generator.
template <int N>
class PinkNoise
{
public:
    static_assert (N >= 2 && N <= 16);

    double next() noexcept
    {
        white = draw();
        for (int k = 1; k < N; ++k)
        {
            const int period = 1 << k;
            if (((counter + (period >> 1)) & (period - 1)) == 0)
                rows[k - 1] = draw();
        }
        counter = (counter + 1) & (numCounterValues - 1);

        auto sum = white;
        for (auto row : rows)
            sum += row;
        return sum * (1.0 / N);
    }

    int32_t seed = (int32_t) 0xDEADBEEFu;
    double white = 0.0;
    double rows[(size_t) (N - 1)] {};
    int32_t counter = 0;

private:
    static constexpr int32_t numCounterValues = 1 << (N - 1);

    // The multiply wraps in unsigned arithmetic; a signed overflow would be undefined.
    double draw() noexcept
    {
        seed = (int32_t) ((uint32_t) seed * 1664525u + 1013904223u);
        return (double) seed * (1.0 / 2147483648.0);
    }
};

// Noise layer of a voice: pink noise band-passed around the carrier, high-passed by
// two one-pole stages, scaled by amplitude and gain and added to the input.
class Noise_Gen
{
public:
    // Rates from the device rate, floored at 16 kHz; filter states cleared.
    void prepare (float deviceRate) noexcept;

    // Sets `highPassCoefficient` for a high-pass frequency in Hz (kept to 20 .. 20000).
    // The voice sets it every sample; an unchanged frequency keeps the coefficient.
    void setHighPassFrequency (float hz) noexcept
    {
        if (hz != lastHighPassHz || inverseRate != lastInverseRate || twoPi != lastTwoPi)
            computeHighPassCoefficient (hz);
    }

    float tick (float input, float frequency, float amplitude) noexcept
    {
        if (! on)
            return input;

        const auto x = (double) (float) pink.next();

        const double f = frequency < 20.0f ? 20.0 : ((double) frequency < bandLimit ? (double) frequency : bandLimit);
        const auto g = f * bandScale;
        const auto g2 = g * g;
        // Rational approximation used in place of a tangent.
        const auto t = g * ((0.13333333333333333 * g2 + 0.3333333333333333) * g2 + 1.0)
                     / ((0.06666666666666667 * g2 + 0.6666666666666666) * g2 + 1.0);
        const auto k = bandDamping < 0.1 ? 10.0 : (bandDamping > 80.0 ? 0.0125 : 1.0 / bandDamping);

        const auto hp = (x - (k + t) * s1 - s2) / (t * t + k * t + 1.0);
        const auto bp = hp * t + s1;
        const auto lp = bp * t + s2;
        s1 = bp + t * hp;
        s2 = lp + t * bp;

        const auto y = (float) bp;
        const auto c = highPassCoefficient;
        const auto u = y - highPassState1;
        const auto o = u - highPassState2;
        highPassState2 = (highPassState2 - u) * c + u;
        highPassState1 = (highPassState1 - y) * c + y;

        return input + o * amplitude * gain;
    }

    //==============================================================================
    double s1 = 0.0, s2 = 0.0;
    double bandSampleRate = 44100.0;
    double bandScale = 3.14159265358979323846 / 44100.0;
    double bandLimit = 22040.0;

    float highPassCoefficient = 0.0f;
    float highPassState1 = 0.0f, highPassState2 = 0.0f;
    float twoPi = 6.28318530717958647692f;

    PinkNoise<8> pink;

    float gain = 0.0f;   // noise volume x envelope shape, set every sample
    bool on = false;

    float rate = 48000.0f;
    float inverseRate = 1.0f / 48000.0f;

    double bandDamping = 0.4;

private:
    void computeHighPassCoefficient (float hz) noexcept;

    // NaN never matches, so the first call computes.
    float lastHighPassHz = std::numeric_limits<float>::quiet_NaN(), lastInverseRate = 0.0f, lastTwoPi = 0.0f;
};

// Level envelope of the noise layer, set from the "Noise Env" value: a rise from 0,
// a fall from 1 (20 ms .. 2 s each), or a steady level around the middle.
struct NoiseLevelEnvelope
{
    enum Mode : int32_t { rise, steady, fall };

    // From the "Noise Env" value e (0 .. 1) and the voice rate (44100 when not positive).
    void setFromParameter (float e, float voiceRate) noexcept;

    // At a note start: running again from the start level.
    void restart() noexcept
    {
        running = true;
        level = startLevel;
    }

    // Advances one sample and returns the shape that scales the noise volume.
    float nextShape() noexcept
    {
        switch (mode)
        {
            case rise:
                if (running)
                {
                    level += attackStep;
                    if (level >= 1.0f)
                        running = false;
                }
                else
                {
                    level = 1.0f;
                }
                return 2.0f * level * level;

            case fall:
                if (running)
                {
                    level -= decayStep;
                    if (level <= 0.0f)
                        running = false;
                }
                else
                {
                    level = 0.0f;
                }
                return 2.0f * level * level;

            case steady:
            default:
                return 1.0f;
        }
    }

    int32_t mode = steady;
    bool running = false;
    float level = 1.0f;
    float startLevel = 1.0f;
    float attackStep = 0.0f, decayStep = 0.0f;
};
