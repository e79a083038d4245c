#include <gtest/gtest.h>

#include "engine/LFO.h"
#include "engine/Shine_Chorus.h"
#include "support/TestHelpers.h"

#include <cmath>
#include <memory>
#include <vector>

namespace
{
    constexpr double twoPi = juce::MathConstants<double>::twoPi;

    std::unique_ptr<Shine_Chorus> makeChorus (double rate)
    {
        auto c = std::make_unique<Shine_Chorus> (44100.0);
        c->initProcess ((float) rate);
        return c;
    }

    // Runs a mono signal through the chorus (switched on, no crossfade) in blocks.
    void run (Shine_Chorus& chorus, const Shine_Chorus::Parameters& p, const std::vector<float>& in,
              std::vector<float>& left, std::vector<float>& right, int blockSize = 256)
    {
        left.assign (in.size(), 0.0f);
        right.assign (in.size(), 0.0f);
        for (size_t start = 0; start < in.size(); start += (size_t) blockSize)
        {
            const int n = (int) std::min ((size_t) blockSize, in.size() - start);
            juce::AudioBuffer<float> block (2, n);
            for (int i = 0; i < n; ++i)
                block.setSample (0, i, in[start + (size_t) i]), block.setSample (1, i, in[start + (size_t) i]);
            chorus.setParameters (p);
            chorus.processBuffer (block);
            for (int i = 0; i < n; ++i)
                left[start + (size_t) i] = block.getSample (0, i), right[start + (size_t) i] = block.getSample (1, i);
        }
    }

    Shine_Chorus::Parameters wetLines (float delay)
    {
        Shine_Chorus::Parameters p;
        p.delay = delay;
        p.mix = 1.0f;
        p.fxOn = 1.0f;
        return p;
    }

    int argMaxAbs (const std::vector<float>& v, size_t from, size_t to)
    {
        size_t best = from;
        for (size_t i = from; i < to && i < v.size(); ++i)
            if (std::abs (v[i]) > std::abs (v[best]))
                best = i;
        return (int) best;
    }

    float maxAbs (const std::vector<float>& v, size_t from, size_t to)
    {
        float m = 0.0f;
        for (size_t i = from; i < to; ++i)
            m = std::max (m, std::abs (v[i]));
        return m;
    }

    double goertzel (const std::vector<float>& v, size_t from, double frequency, double rate)
    {
        double re = 0.0, im = 0.0;
        for (size_t i = from; i < v.size(); ++i)
        {
            re += v[i] * std::cos (twoPi * frequency * (double) i / rate);
            im += v[i] * std::sin (twoPi * frequency * (double) i / rate);
        }
        return 2.0 * std::sqrt (re * re + im * im) / (double) (v.size() - from);
    }
}

TEST (ShineChorus, MixZeroIsTheMonoInputAndLeavesTheStateAlone)
{
    auto touched = makeChorus (44100.0);
    auto fresh = makeChorus (44100.0);

    Shine_Chorus::Parameters off = wetLines (0.3f);
    off.mix = 0.0f;
    off.regen = 0.7f;
    off.shimmer = 0.5f;
    juce::AudioBuffer<float> block (2, 4096);
    juce::Random r (3);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 4096; ++i)
            block.setSample (c, i, r.nextFloat() - 0.5f);
    const juce::AudioBuffer<float> input (block);
    touched->setParameters (off);
    touched->processBuffer (block);
    for (int i = 0; i < 4096; ++i)
    {
        const float mono = (input.getSample (0, i) + input.getSample (1, i)) / 2.0f;
        ASSERT_EQ (block.getSample (0, i), mono);
        ASSERT_EQ (block.getSample (1, i), mono);
    }

    // Nothing advanced: the touched chorus now behaves exactly like a fresh one.
    auto on = off;
    on.mix = 0.5f;
    std::vector<float> in (8000, 0.0f), l1, r1, l2, r2;
    in[100] = 0.5f;
    // The random walks draw from one shared stream: start both from the same point.
    lfoRandom::seed (1);
    run (*touched, on, in, l1, r1);
    lfoRandom::seed (1);
    run (*fresh, on, in, l2, r2);
    EXPECT_EQ (l1, l2);
    EXPECT_EQ (r1, r2);
}

// Impulse timing of both lines: line A at the base delay, line B 1.1001 times later.
TEST (ShineChorus, DelayLinesFreeAndTempoSynced)
{
    const struct { float sync; float delay; double tempo; double seconds; } cases[] = {
        { 0.0f, 0.0f, 120.0, 0.010 },
        { 0.0f, 1.0f, 120.0, 0.200 },
        { 0.0f, 0.5f, 120.0, 0.105 },
        { 1.0f, 1.0f, 120.0, 0.500 },          // a quarter note at 120 BPM
        { 1.0f, 0.5f, 120.0, 2.0 / 12.0 },     // row 4: an eighth-note triplet
        { 1.0f, 1.0f, 60.0, 1.000 },
    };
    for (const double rate : { 44100.0, 48000.0 })
        for (const auto& c : cases)
        {
            auto chorus = makeChorus (rate);
            auto p = wetLines (c.delay);
            p.fxSync = c.sync;
            p.tempo = c.tempo;

            const size_t settle = (size_t) (0.25 * rate);
            const double expectedA = c.seconds * rate, expectedB = expectedA * 1.1001;
            std::vector<float> in (settle + (size_t) (expectedB * 1.2) + 400, 0.0f), left, right;
            in[settle] = 0.5f;
            run (*chorus, p, in, left, right);

            // The random walk moves each line by at most 0.1 % of its delay.
            const double tolerance = 0.0011 * expectedB + 2.0;
            const int peakA = argMaxAbs (left, settle + 20, in.size()) - (int) settle;
            const int peakB = argMaxAbs (right, settle + 20, in.size()) - (int) settle;
            EXPECT_NEAR (peakA, expectedA, tolerance) << "rate " << rate << ", delay " << c.delay << ", sync " << c.sync;
            EXPECT_NEAR (peakB, expectedB, tolerance) << "rate " << rate << ", delay " << c.delay << ", sync " << c.sync;
        }
}

// With regen 1 each line feeds 0.92 of its output into the other: the echo that
// went A -> B (or B -> A) comes back 0.92 times as strong as the first echo.
TEST (ShineChorus, RegenOneCrossFeedsTheLinesBy092)
{
    auto chorus = makeChorus (44100.0);
    auto p = wetLines (0.0f);   // 10 ms: A at 441, B at 485.1 samples
    p.regen = 1.0f;
    EXPECT_FLOAT_EQ (chorus->getFeedback(), 0.3f);

    const size_t settle = 11025, pulseAt = settle + 200;
    std::vector<float> in (settle + 2000, 0.0f), left, right;
    for (size_t i = 0; i < in.size(); ++i)   // smooth pulse, so interpolation and averaging keep its height
        in[i] = 0.05f * (float) std::exp (-0.5 * std::pow (((double) i - (double) pulseAt) / 15.0, 2.0));
    run (*chorus, p, in, left, right);
    EXPECT_FLOAT_EQ (chorus->getFeedback(), 0.92f);

    const float firstEchoB = maxAbs (right, pulseAt + 485 - 100, pulseAt + 485 + 100);
    const float returnedToA = maxAbs (left, pulseAt + 926 - 100, pulseAt + 926 + 100);
    const float firstEchoA = maxAbs (left, pulseAt + 441 - 100, pulseAt + 441 + 100);
    const float returnedToB = maxAbs (right, pulseAt + 926 - 100, pulseAt + 926 + 100);
    EXPECT_NEAR (returnedToA / firstEchoB, 0.92, 0.01);
    EXPECT_NEAR (returnedToB / firstEchoA, 0.92, 0.01);
}

// The grains read the input at twice its speed, so a 200 Hz sine comes out as a
// 400 Hz one; the grain restarts spread it over lines 9.7 Hz apart around 400 Hz,
// so the octave is measured as a band.
TEST (ShineChorus, ShimmerTurns200HzInto400Hz)
{
    const double rate = 44100.0;
    std::vector<float> in ((size_t) rate * 2);
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = 0.3f * (float) std::sin (twoPi * 200.0 * (double) i / rate);

    const size_t from = (size_t) rate;
    auto band = [&] (const std::vector<float>& v, double centre)
    {
        double e = 0.0;
        for (double f = centre - 30.0; f <= centre + 30.0; f += 1.0)
            e += std::pow (goertzel (v, from, f, rate), 2.0);
        return std::sqrt (e);
    };

    double octaveOverFundamental[2] {};
    for (const int full : { 0, 1 })
    {
        auto chorus = makeChorus (rate);
        auto p = wetLines (0.2f);
        p.shimmer = (float) full;
        std::vector<float> left, right;
        run (*chorus, p, in, left, right);
        for (const auto* out : { &left, &right })
        {
            EXPECT_GT (band (*out, 400.0), 10.0 * band (*out, 300.0));
            EXPECT_GT (band (*out, 400.0), 10.0 * band (*out, 500.0));
        }
        octaveOverFundamental[full] = band (left, 400.0) / band (left, 200.0);
    }
    EXPECT_GT (octaveOverFundamental[1], 1.0);
    EXPECT_GT (octaveOverFundamental[1], 5.0 * octaveOverFundamental[0]);
}

// The interpolation reproduces quadratics everywhere and passes through the
// samples; on cubic data it is exact at the samples and half-way between them.
TEST (ShineChorus, HermiteInterpolation)
{
    const auto quadratic = [] (double x) { return 0.5 * x * x - 3.0 * x + 2.0; };
    const auto cubic = [] (double x) { return 0.25 * x * x * x - x * x + 0.5 * x - 1.0; };
    for (const double base : { -3.0, 0.0, 5.0 })
    {
        for (const double t : { 0.0, 0.125, 0.3, 0.5, 0.77, 1.0 })
            EXPECT_NEAR (ModulatedDelay::hermite ((float) quadratic (base - 1), (float) quadratic (base), (float) quadratic (base + 1),
                                                  (float) quadratic (base + 2), t),
                         quadratic (base + t), 1.0e-5);
        for (const double t : { 0.0, 0.5, 1.0 })
            EXPECT_NEAR (ModulatedDelay::hermite ((float) cubic (base - 1), (float) cubic (base), (float) cubic (base + 1),
                                                  (float) cubic (base + 2), t),
                         cubic (base + t), 1.0e-5);
    }

    // Through the ring, across its wrap-around.
    std::vector<float> ring (16);
    for (int i = 0; i < 16; ++i)
        ring[(size_t) i] = (float) quadratic ((double) (i < 8 ? i + 16 : i));
    EXPECT_NEAR (ModulatedDelay::readAt (ring.data(), 15, 15.25), quadratic (15.25), 1.0e-4);
    EXPECT_NEAR (ModulatedDelay::readAt (ring.data(), 15, 14.5), quadratic (14.5), 1.0e-4);
}

TEST (ShineChorus, FastSineIsCloseToTheSine)
{
    for (double t = 0.0; t < 10.0; t += 0.01)   // the balance only asks for 0 .. pi
        ASSERT_NEAR (Shine_Chorus::fastSine ((float) t), std::sin (t), 0.0015) << t;
}

// Off: the fade runs out over 20 ms and then the block passes untouched. On again
// from rest: the lines and reverb were flushed, so silence in gives silence out.
TEST (ShineChorus, SwitchingOnFromRestStartsFromSilence)
{
    auto chorus = makeChorus (44100.0);
    FxSwitchFade fade;
    fade.prepare (44100.0, 256);
    auto p = wetLines (0.5f);
    p.regen = 0.9f;
    p.shimmer = 0.5f;

    juce::Random r (5);
    auto runBlocks = [&] (int count, bool noise)
    {
        float peak = 0.0f;
        for (int b = 0; b < count; ++b)
        {
            juce::AudioBuffer<float> block (2, 256);
            for (int i = 0; i < 256; ++i)
            {
                const float x = noise ? r.nextFloat() - 0.5f : 0.0f;
                block.setSample (0, i, x);
                block.setSample (1, i, x);
            }
            const juce::AudioBuffer<float> input (block);
            const bool restingOff = fade.isAtRestOff() && p.fxOn <= 0.0f;
            chorus->process (block, p, fade);
            for (int c = 0; c < 2 && restingOff; ++c)
                EXPECT_EQ (0, std::memcmp (block.getReadPointer (c), input.getReadPointer (c), 256 * sizeof (float)));
            peak = std::max (peak, block.getMagnitude (0, 256));
        }
        return peak;
    };

    EXPECT_GT (runBlocks (100, true), 0.01f);    // lines and reverb full
    p.fxOn = 0.0f;
    runBlocks (10, false);                      // 882 samples of fade, then rest
    EXPECT_TRUE (fade.isAtRestOff());
    p.fxOn = 1.0f;
    EXPECT_EQ (runBlocks (20, false), 0.0f);
}

// Preparing again, at the same or another rate, leaves nothing of the old sound: the
// first blocks after it skip the flush, so the preparation itself must leave all clean.
TEST (ShineChorus, PreparingAgainStartsFromSilence)
{
    for (double nextRate : { 44100.0, 96000.0 })
    {
        auto chorus = makeChorus (44100.0);
        auto p = wetLines (0.5f);
        p.regen = 0.9f;
        p.shimmer = 0.5f;

        juce::Random r (9);
        std::vector<float> noise (44100), left, right;
        for (auto& x : noise)
            x = r.nextFloat() - 0.5f;
        run (*chorus, p, noise, left, right);
        ASSERT_GT (maxAbs (left, 0, left.size()), 0.01f);

        chorus->initProcess ((float) nextRate);
        FxSwitchFade fade;
        fade.prepare (nextRate, 256);
        for (int b = 0; b < 50; ++b)
        {
            juce::AudioBuffer<float> block (2, 256);
            block.clear();
            chorus->process (block, p, fade);
            EXPECT_EQ (block.getMagnitude (0, 256), 0.0f) << nextRate << " block " << b;
        }
    }
}
