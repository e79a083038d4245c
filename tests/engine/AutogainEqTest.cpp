/*
 * Sends sines and seeded noise through Autogain_Eq and judges the filters by the samples that come
 * back. Tests start from neutral settings, change the few they need and hand them over with each
 * call to process, after prepareFilters has given the sample rate and block size. process
 * overwrites its buffer, so inputs are measured or copied before the call. Frequency tests go
 * through sineGainDb, while the others compare blocks sample by sample or bit by bit.
 */
#include <gtest/gtest.h>

#include "engine/Autogain_Eq.h"
#include "support/TestHelpers.h"

#include <cmath>
#include <vector>

using kelvarine::Autogain_Eq;

namespace
{
    // Neutral settings: every stage open, no sweep, unity autogain.
    Autogain_Eq::Parameters neutral()
    {
        Autogain_Eq::Parameters p;
        p.eqOn = 1.0f;
        p.notchHz = 1000.0f;
        p.notchOn = 0.0f;
        p.shelfHz = 1000.0f;
        p.shelfQ = 1.0f;
        p.shelfOn = 0.0f;
        // The two pass filters have no switch among these fields, so they are opened by moving
        // their corners to the edges of the audible band.
        p.highPassHz = 20.0f;
        p.lowPassHz = 18000.0f;
        // The normalised position is separate from highPassHz, so a test can move the autogain and
        // leave the corner where it is.
        p.highPassNormalised = 0.0f;
        p.shelfNormalised = 0.0f;
        p.sweepRate = 1.0f;
        p.sweepNotch = 0.0f;
        p.sweepShelf = 0.0f;
        return p;
    }

    // Runs a sine through a freshly prepared equaliser and returns the gain in dB,
    // measured over the second half of 0.5 s, once the smoothers have settled.
    double sineGainDb (const Autogain_Eq::Parameters& p, double frequency, double rate = 44100.0)
    {
        // A new equaliser for each call keeps filter memory from one frequency out of the next
        // measurement.
        Autogain_Eq eq;
        eq.prepareFilters (rate, 512);
        const int total = (int) (0.5 * rate), measureFrom = total / 2;
        juce::AudioBuffer<float> block (2, 512);
        double inEnergy = 0.0, outEnergy = 0.0;
        for (int start = 0; start < total; start += 512)
        {
            // At 44100 Hz there are 22050 samples: 43 full blocks and a last one of 34.
            const int n = juce::jmin (512, total - start);
            block.setSize (2, n, false, false, true);
            for (int i = 0; i < n; ++i)
            {
                // The phase comes from the absolute index start + i, so the sine runs on across
                // block borders without a jump that would add other frequencies.
                const auto x = (float) (0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * frequency * (start + i) / rate));
                block.setSample (0, i, x);
                block.setSample (1, i, x);
                if (start + i >= measureFrom)
                    inEnergy += (double) x * x;
            }
            eq.process (block, p);
            for (int i = 0; i < n; ++i)
                if (start + i >= measureFrom)
                    outEnergy += (double) block.getSample (0, i) * block.getSample (0, i);
        }
        // This is a ratio of energies, hence 10 and not 20: half the amplitude is a quarter of the
        // energy, about -6.02 dB.
        return 10.0 * std::log10 (outEnergy / inEnergy);
    }

    // Channel 0 is filled completely before channel 1 from the same generator, so the two channels
    // carry different noise. Equal seeds and sizes give equal buffers.
    void fillNoise (juce::AudioBuffer<float>& b, int seed)
    {
        juce::Random r (seed);
        for (int c = 0; c < b.getNumChannels(); ++c)
            for (int i = 0; i < b.getNumSamples(); ++i)
                b.setSample (c, i, r.nextFloat() * 2.0f - 1.0f);
    }
}

TEST (AutogainEq, OffIsBitExactWhileTargetsFollow)
{
    Autogain_Eq eq;
    eq.prepareFilters (44100.0, 256);

    auto p = neutral();
    p.eqOn = 0.0f;
    p.notchOn = p.shelfOn = 1.0f;
    p.sweepNotch = p.sweepShelf = 1.0f;

    const float settings[][5] = { // nfhertz, hshertz, hphertz, lphertz, sweeprate
        { 102.0f, 8000.0f, 20.0f, 600.0f, 0.1f },
        { 8000.0f, 102.0f, 2500.0f, 18000.0f, 10.0f },
        { 440.0f, 3000.0f, 300.0f, 5000.0f, 2.5f },
    };
    for (const auto& s : settings)
    {
        p.notchHz = s[0];
        p.shelfHz = s[1];
        p.highPassHz = s[2];
        p.lowPassHz = s[3];
        p.sweepRate = s[4];

        juce::AudioBuffer<float> block (2, 256);
        fillNoise (block, (int) s[0]);
        juce::AudioBuffer<float> original (block);
        eq.process (block, p);

        for (int c = 0; c < 2; ++c)
            EXPECT_EQ (0, std::memcmp (block.getReadPointer (c), original.getReadPointer (c), 256 * sizeof (float)));
        EXPECT_EQ (eq.getNotchTarget(), s[0]);
        EXPECT_EQ (eq.getShelfTarget(), s[1]);
        EXPECT_EQ (eq.getHighPassTarget(), s[2]);
        EXPECT_EQ (eq.getLowPassTarget(), s[3]);
        EXPECT_FLOAT_EQ (eq.getSweepRateTarget(), s[4]);
    }
}

// At the notch less than about 3.2 percent of the amplitude may remain, while two octaves to
// either side less than 1 dB may be lost.
TEST (AutogainEq, NotchSitsAtItsFrequency)
{
    auto p = neutral();
    p.notchOn = 1.0f;
    p.notchHz = 1000.0f;
    EXPECT_LT (sineGainDb (p, 1000.0), -30.0);
    EXPECT_GT (sineGainDb (p, 4000.0), -1.0);
    EXPECT_GT (sineGainDb (p, 250.0), -1.0);
}

TEST (AutogainEq, LowPassIsThreeDbDownAtItsCornerAndFallsFortyEightPerOctave)
{
    auto p = neutral();
    p.lowPassHz = 1000.0f;
    EXPECT_NEAR (sineGainDb (p, 1000.0), -3.01, 0.25);
    // The second octave is checked as a difference, so the slope is tested apart from the error at
    // the corner.
    const double octave1 = sineGainDb (p, 2000.0), octave2 = sineGainDb (p, 4000.0);
    EXPECT_NEAR (octave1, -48.0, 3.0);
    EXPECT_NEAR (octave2 - octave1, -48.0, 4.0);
    EXPECT_NEAR (sineGainDb (p, 200.0), 0.0, 0.1);
}

TEST (AutogainEq, HighPassCorner)
{
    auto p = neutral();
    p.highPassHz = 500.0f;
    // 20 log10 (0.8) is about -1.94 dB.
    EXPECT_NEAR (sineGainDb (p, 500.0), 20.0 * std::log10 (0.8), 0.2);   // |H| = Q at the corner
    EXPECT_NEAR (sineGainDb (p, 125.0), -24.0, 1.0);                     // 12 dB per octave below
    EXPECT_NEAR (sineGainDb (p, 8000.0), 0.0, 0.2);
}

TEST (AutogainEq, AutogainFollowsTheHighPassPosition)
{
    // The expected gains lie on 9 to the power of the position: 9^0 = 1, 9^0.5 = 3 and 9^1 = 9.
    const struct { float normalised; float gain; } cases[] = { { 0.0f, 1.0f }, { 0.5f, 3.0f }, { 1.0f, 9.0f } };

    juce::AudioBuffer<float> input (2, 2048);
    fillNoise (input, 7);
    input.copyFrom (1, 0, input, 0, 0, 2048);

    juce::AudioBuffer<float> reference;
    for (const auto& c : cases)
    {
        Autogain_Eq eq;
        eq.prepareFilters (44100.0, 2048);
        auto p = neutral();
        p.highPassNormalised = c.normalised;
        juce::AudioBuffer<float> block (input);
        eq.process (block, p);
        // The case with position 0 has to stay first, because the later cases are compared with
        // the block it stores.
        if (c.normalised == 0.0f)
            reference = block;
        for (int i = 0; i < 2048; i += 97)
            EXPECT_NEAR (block.getSample (0, i), c.gain * reference.getSample (0, i), 1.0e-6f * c.gain);
    }
}

// The noise differs between the channels, so bit-equal outputs show that both sides carry one
// common result.
TEST (AutogainEq, BothChannelsCarryTheSameSignal)
{
    Autogain_Eq eq;
    eq.prepareFilters (48000.0, 300);
    auto p = neutral();
    p.notchOn = p.shelfOn = 1.0f;
    p.sweepNotch = p.sweepShelf = 1.0f;
    p.sweepRate = 7.0f;
    p.shelfNormalised = 0.6f;
    for (int b = 0; b < 20; ++b)
    {
        juce::AudioBuffer<float> block (2, 300);
        fillNoise (block, b);
        eq.process (block, p);
        EXPECT_EQ (0, std::memcmp (block.getReadPointer (0), block.getReadPointer (1), 300 * sizeof (float)));
    }
}

// After running at 48 kHz with the low-pass at 18 kHz, preparing at a lower rate
// must not design any filter at or above the new Nyquist frequency.
TEST (AutogainEq, StaysStableWhenPreparedAgainAtALowerRate)
{
    // The Nyquist frequencies are 11025, 16000, 18000 and 8000 Hz. At 36000 Hz the low-pass
    // setting lies exactly on the limit, and at 16000 Hz the notch and shelf do.
    for (const double lowerRate : { 22050.0, 32000.0, 36000.0, 16000.0 })
    {
        Autogain_Eq eq;
        eq.prepareFilters (48000.0, 512);
        auto p = neutral();
        p.lowPassHz = 18000.0f;
        p.highPassHz = 2500.0f;
        p.notchOn = p.shelfOn = 1.0f;
        p.notchHz = p.shelfHz = 8000.0f;
        p.sweepNotch = p.sweepShelf = 1.0f;
        p.shelfNormalised = 1.0f;
        juce::AudioBuffer<float> block (2, 512);
        fillNoise (block, 1);
        eq.process (block, p);

        eq.prepareFilters (lowerRate, 512);
        // Checked before the next process call, so prepareFilters itself must have lowered the
        // target.
        EXPECT_LT (eq.getLowPassTarget(), 0.5 * lowerRate);
        // The cast applies before the division: 22050 / 512 gives 43 blocks, about one second.
        // Each of them still asks for an 18 kHz low-pass.
        for (int b = 0; b < (int) lowerRate / 512; ++b)
        {
            fillNoise (block, b);
            eq.process (block, p);
            ASSERT_TRUE (velloro::test::allFiniteAndBounded (block, 100.0f)) << "at " << lowerRate << " Hz, block " << b;
        }
    }
}
