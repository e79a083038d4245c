/*
 * Tests the noise chain from the bottom up: the PinkNoise generator's sequence, redraw schedule
 * and spectrum, then the Noise_Gen stage that adds scaled noise to a signal, then the
 * NoiseLevelEnvelope shape. Many exact comparisons rest on a fixed start seed, which keeps two
 * fresh generators in step so that one can serve as the reference for the other. Where the
 * high-pass is set, prepare comes first, because the coefficient is derived from the rate. The
 * fuzz tests pass a setup step, a block-processing step and an output bound to a shared driver.
 */
#include <gtest/gtest.h>

#include "engine/Noise_Gen.h"
#include "support/TestHelpers.h"

#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <cstdint>
#include <vector>

TEST (PinkNoise, FirstValueComesFromTheDocumentedGenerator)
{
    // First draw of the generator from DEADBEEF, computed in 64 bits and reduced mod 2^32.
    const auto next = (uint32_t) ((0xDEADBEEFull * 1664525ull + 1013904223ull) & 0xFFFFFFFFull);
    const auto white = (double) (int32_t) next / 2147483648.0;

    PinkNoise<8> pink;
    EXPECT_EQ (pink.seed, (int32_t) 0xDEADBEEFu);
    // The output is the sum of eight sources, seven rows and one white draw, scaled by 1/8. The
    // rows are still zero here, so the white draw is the whole result.
    EXPECT_DOUBLE_EQ (pink.next(), white * 0.125); // counter 0 redraws no row
    EXPECT_EQ (pink.seed, (int32_t) next);
    EXPECT_EQ (pink.counter, 1);
}

TEST (PinkNoise, FreshInstancesGiveTheSameSequence)
{
    PinkNoise<8> a, b;
    double lo = 0.0, hi = 0.0;
    for (int i = 0; i < 100000; ++i)
    {
        // The calls alternate between a and b, so a seed or counter shared between instances would
        // break the match at once.
        const auto x = a.next();
        ASSERT_EQ (x, b.next()) << "sample " << i;
        lo = std::min (lo, x);
        hi = std::max (hi, x);
    }
    EXPECT_GE (lo, -1.0);
    EXPECT_LT (hi, 1.0);
}

TEST (PinkNoise, RowsRedrawOnTheirOctaveSchedule)
{
    // Row k changes exactly when (counter + 2^(k-1)) is a multiple of 2^k.
    PinkNoise<8> pink;
    for (int call = 0; call < 512; ++call)
    {
        const auto counter = pink.counter;
        double before[7];
        std::copy (std::begin (pink.rows), std::end (pink.rows), before);
        pink.next();
        for (int k = 1; k <= 7; ++k)
        {
            // Row 1 is due at odd counters, row 2 at 2, 6, 10 and so on, row 7 at 64 alone. At
            // counter 12 row 3 is due, since (12 + 4) % 8 is 0. Counter 0 matches no row; any
            // other value matches exactly one.
            const bool due = ((counter + (1 << (k - 1))) % (1 << k)) == 0;
            EXPECT_EQ (pink.rows[k - 1] != before[k - 1], due) << "call " << call << " row " << k;
        }
        EXPECT_EQ (pink.counter, (counter + 1) % 128);
    }
}

// Welch estimate of the spectrum; octave-band mean densities fall 3 dB per octave.
TEST (PinkNoise, SpectrumFallsThreeDecibelsPerOctave)
{
    constexpr int order = 12, size = 1 << order, frames = 512;
    juce::dsp::FFT fft (order);
    // Neither the window gain nor the frame count is divided out: a constant factor shifts the
    // bands by the same number of dB and drops out of the slope.
    juce::dsp::WindowingFunction<float> window ((size_t) size, juce::dsp::WindowingFunction<float>::hann, false);
    std::vector<double> power ((size_t) size / 2, 0.0);
    std::vector<float> buffer ((size_t) size * 2);

    PinkNoise<8> pink;
    for (int f = 0; f < frames; ++f)
    {
        // The transform works in place, so its leftovers in the upper half must be cleared before
        // the next frame; the lower half is refilled with samples.
        std::fill (buffer.begin(), buffer.end(), 0.0f);
        for (int i = 0; i < size; ++i)
            buffer[(size_t) i] = (float) pink.next();
        window.multiplyWithWindowingTable (buffer.data(), (size_t) size);
        fft.performFrequencyOnlyForwardTransform (buffer.data());
        for (int i = 0; i < size / 2; ++i)
            power[(size_t) i] += (double) buffer[(size_t) i] * buffer[(size_t) i];
    }

    // Octaves (in bins of a 4096-point transform) from fs/512 to fs/8, where the
    // seven rows and the white draw spread the octaves evenly.
    std::vector<double> bandDb;
    // Gives six bands, bins 8 to 15 first and 256 to 511 last. A band starting at lo holds lo
    // bins, so sum / lo is its mean.
    for (int lo = 8; lo < 512; lo *= 2)
    {
        double sum = 0.0;
        for (int i = lo; i < 2 * lo; ++i)
            sum += power[(size_t) i];
        bandDb.push_back (10.0 * std::log10 (sum / lo));
    }

    // Least-squares slope over the octaves, and each step on its own.
    const auto n = (double) bandDb.size();
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (size_t i = 0; i < bandDb.size(); ++i)
    {
        sx += (double) i;
        sy += bandDb[i];
        sxx += (double) i * (double) i;
        sxy += (double) i * bandDb[i];
    }
    // With i running from 0 to 5 the divisor is 6 * 55 - 15 * 15 = 105, so it cannot be zero. As i
    // counts octaves, the slope is in dB per octave.
    const auto slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
    EXPECT_NEAR (slope, -3.0, 1.0);
    for (size_t i = 1; i < bandDb.size(); ++i)
        EXPECT_NEAR (bandDb[i] - bandDb[i - 1], -3.0, 1.0) << "octave " << i;
}

TEST (Noise_Gen, OffPassesTheInputAndHoldsTheGenerator)
{
    Noise_Gen noise;
    noise.prepare (44100.0f);
    noise.gain = 1.0f;
    noise.on = false;
    const auto seed = noise.pink.seed;
    // With on false, tick returns the input bit for bit and draws nothing, so the noise sequence
    // resumes where it stood when the stage is switched on.
    for (float x : { 0.0f, 0.5f, -1.0f, 1.0e6f })
        EXPECT_EQ (noise.tick (x, 440.0f, 1.0f), x);
    EXPECT_EQ (noise.pink.seed, seed);
}

TEST (Noise_Gen, PrepareSetsRatesFromTheDeviceRate)
{
    struct Case { float device, rate; };
    // Device rates under 16000 are raised to 16000, which also keeps 1 / rate finite for a rate of
    // 0. The band limit is then 0.5 * 16000 - 10 = 7990 Hz.
    for (auto c : { Case { 44100.0f, 44100.0f }, Case { 8000.0f, 16000.0f }, Case { 0.0f, 16000.0f }, Case { 96000.0f, 96000.0f } })
    {
        Noise_Gen noise;
        // Non-zero state is planted first, so that the zero checks below show a reset by prepare
        // and not just a fresh object.
        noise.s1 = noise.s2 = 0.3;
        noise.highPassState1 = noise.highPassState2 = 0.3f;
        noise.prepare (c.device);
        EXPECT_EQ (noise.rate, c.rate);
        EXPECT_FLOAT_EQ (noise.inverseRate, 1.0f / c.rate);
        EXPECT_DOUBLE_EQ (noise.bandLimit, 0.5 * c.rate - 10.0);
        EXPECT_DOUBLE_EQ (noise.bandScale, M_PI / c.rate);
        EXPECT_EQ (noise.s1, 0.0);
        EXPECT_EQ (noise.highPassState2, 0.0f);
    }
}

TEST (Noise_Gen, BandCentreLimits)
{
    // Below 20 Hz the band stays at 20 Hz; above the limit it stays at rate / 2 - 10.
    struct Case { float frequency, sameAs; };
    for (auto c : { Case { 5.0f, 20.0f }, Case { -100.0f, 20.0f }, Case { 30000.0f, 22040.0f }, Case { 1.0e9f, 22040.0f } })
    {
        // Seed and settings are the same in both, so once the frequency is clamped the outputs
        // must be equal, not merely close.
        Noise_Gen a, b;
        for (auto* n : { &a, &b })
        {
            n->prepare (44100.0f);
            n->on = true;
            n->gain = 1.0f;
            n->setHighPassFrequency (312.5f);
        }
        for (int i = 0; i < 1000; ++i)
            ASSERT_EQ (a.tick (0.0f, c.frequency, 1.0f), b.tick (0.0f, c.sameAs, 1.0f)) << c.frequency;
    }
}

TEST (Noise_Gen, AddsScaledNoiseToTheInput)
{
    Noise_Gen a, b;
    for (auto* n : { &a, &b })
    {
        n->prepare (44100.0f);
        n->on = true;
        n->setHighPassFrequency (312.5f);
    }
    // b has twice the gain and twice the level argument of a, so its noise is 2 * 2 = 4 times as
    // large.
    a.gain = 1.0f;
    b.gain = 2.0f;
    double energy = 0.0;
    for (int i = 0; i < 4096; ++i)
    {
        const auto x = a.tick (0.25f, 1000.0f, 0.5f) - 0.25f;
        const auto y = b.tick (0.0f, 1000.0f, 1.0f);
        ASSERT_NEAR (y, 4.0f * x, 1.0e-5f);
        energy += (double) x * x;
    }
    EXPECT_GT (energy, 0.0);
}

TEST (Noise_Gen, HighPassCoefficient)
{
    Noise_Gen noise;
    noise.prepare (44100.0f);
    struct Case { float hz, used; };
    for (auto c : { Case { 312.5f, 312.5f }, Case { 15000.0f, 15000.0f }, Case { 1.0f, 20.0f }, Case { 1.0e6f, 20000.0f } })
    {
        noise.setHighPassFrequency (c.hz);
        EXPECT_FLOAT_EQ (noise.highPassCoefficient, 1.0f / (1.0f + c.used * (1.0f / 44100.0f) * 6.2831853f)) << c.hz;
    }
}

TEST (NoiseLevelEnvelope, ModesAndTimes)
{
    constexpr float rate = 44100.0f;
    struct Case { float e; int mode; float startShape, endShape; int samples; };
    const Case cases[] = {
        { 0.0f, NoiseLevelEnvelope::rise, 0.0f, 2.0f, 882 },      // 20 ms
        { 0.495f, NoiseLevelEnvelope::rise, 0.0f, 2.0f, 88200 },  // slowest rise, 2 s
        { 0.5f, NoiseLevelEnvelope::steady, 1.0f, 1.0f, 0 },
        { 0.505f, NoiseLevelEnvelope::fall, 2.0f, 0.0f, 838 },    // 19 ms: 0.505 - 0.495 is just below 0.01 in floats
        { 1.0f, NoiseLevelEnvelope::fall, 2.0f, 0.0f, 88200 },    // slowest fall, 2 s
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "Noise Env " << c.e);
        NoiseLevelEnvelope env;
        env.setFromParameter (c.e, rate);
        EXPECT_EQ (env.mode, c.mode);
        env.restart();
        // In rise and fall the shape is twice the squared level: a rise starts at level 0 and
        // gives 0, a fall starts at level 1 and gives 2. Steady mode has the shape 1, so the
        // factor 0.5 halves 2 * 1 * 1.
        EXPECT_FLOAT_EQ (2.0f * env.level * env.level * (c.mode == NoiseLevelEnvelope::steady ? 0.5f : 1.0f), c.startShape);

        int n = 0;
        float shape = 0.0f;
        // The cap lies well above the longest case, 88200 samples, and ends the loop if running
        // never clears. Steady mode has no end to wait for, so one sample is enough.
        while (env.running && n < 200000)
        {
            shape = env.nextShape();
            ++n;
            if (c.mode == NoiseLevelEnvelope::steady)
                break;
        }
        if (c.mode == NoiseLevelEnvelope::steady)
            EXPECT_EQ (shape, 1.0f);
        else
            EXPECT_NEAR (n, c.samples, std::max (2.0, 0.005 * c.samples)); // float accumulation
        // Reading past the end must hold the last shape: 2 after a rise, 0 after a fall.
        for (int i = 0; i < 10; ++i)
            shape = env.nextShape();
        EXPECT_FLOAT_EQ (shape, c.endShape);
    }
}

// Carrier, volume, high-pass and rate extremes, the input signal as carrier frequency:
// every noise sample stays finite and bounded.
TEST (Noise_Gen, FuzzParameterExtremes)
{
    const float rates[] = { 0.0f, 16000.0f, 44100.0f, 192000.0f };
    const float highPasses[] = { 0.0f, 20.0f, 312.5f, 20000.0f, 1.0e9f };
    const float damping[] = { 0.0, 0.4, 100.0 };

    Noise_Gen noise;
    for (auto r : rates)
        for (auto hp : highPasses)
            for (auto d : damping)
            {
                SCOPED_TRACE (testing::Message() << "rate " << r << " high-pass " << hp << " damping " << d);
                velloro::test::driveWithExtremes (
                    [&]
                    {
                        noise = Noise_Gen();
                        noise.prepare (r);
                        noise.on = true;
                        noise.gain = 8.0f;
                        noise.bandDamping = d;
                        noise.setHighPassFrequency (hp);
                    },
                    [&] (const float* in, float* out, int n)
                    {
                        // The driver's signal sets the carrier frequency, 1.0 meaning 20 kHz,
                        // while the audio input is 0, so out holds the noise alone.
                        for (int i = 0; i < n; ++i)
                            out[i] = noise.tick (0.0f, in[i] * 20000.0f, 1.0f);
                    },
                    64.0f);
            }
}

// The level envelope over its whole setting range and beyond, restarted by the input.
TEST (NoiseLevelEnvelope, FuzzParameterExtremes)
{
    const float settings[] = { -5.0f, 0.0f, 0.495f, 0.5f, 0.505f, 1.0f, 7.0f };
    const float rates[] = { 0.0f, 8000.0f, 44100.0f, 192000.0f };

    NoiseLevelEnvelope env;
    for (auto e : settings)
        for (auto r : rates)
        {
            SCOPED_TRACE (testing::Message() << "Noise Env " << e << " rate " << r);
            velloro::test::driveWithExtremes (
                [&]
                {
                    env = NoiseLevelEnvelope();
                    env.setFromParameter (e, r);
                    env.restart();
                },
                [&] (const float* in, float* out, int n)
                {
                    for (int i = 0; i < n; ++i)
                    {
                        // Within a block, restarts fall on multiples of 512 samples, which leaves
                        // the envelope room to move between them.
                        if (in[i] == 1.0f && (i & 511) == 0)
                            env.restart();
                        out[i] = env.nextShape();
                    }
                },
                2.01f);
        }
}

// The coefficient is kept between samples: a new frequency or rate recomputes it.
TEST (Noise_Gen, HighPassCoefficientFollowsFrequencyAndRate)
{
    Noise_Gen noise;
    auto expected = [] (float hz, float rate) { return 1.0f / (1.0f + hz * (1.0f / rate) * 6.2831853f); };
    noise.prepare (44100.0f);
    noise.setHighPassFrequency (1000.0f);
    EXPECT_FLOAT_EQ (noise.highPassCoefficient, expected (1000.0f, 44100.0f));
    noise.setHighPassFrequency (1000.0f);
    EXPECT_FLOAT_EQ (noise.highPassCoefficient, expected (1000.0f, 44100.0f));
    noise.setHighPassFrequency (2000.0f);
    EXPECT_FLOAT_EQ (noise.highPassCoefficient, expected (2000.0f, 44100.0f));
    // The frequency stays at 2000 Hz for the next call, but the coefficient must go from about
    // 0.778 to 0.884, so comparing the frequency alone would keep a stale value.
    noise.prepare (96000.0f);
    noise.setHighPassFrequency (2000.0f);
    EXPECT_FLOAT_EQ (noise.highPassCoefficient, expected (2000.0f, 96000.0f));
}
