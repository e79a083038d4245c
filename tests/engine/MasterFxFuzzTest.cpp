/*
 * Runs the equaliser, the amplifier simulation, the chorus and the limiter through hostile input
 * and checks that the output stays finite and below a very wide bound; how it sounds is not
 * judged. Each test prepares its unit at a rate, then gives driveWithExtremes one callback that
 * resets the unit and one that processes a signal. The second goes through inBlocks, which cuts
 * the signal into random blocks and lets the test draw new parameters before each. Every test
 * seeds its own generator, so a failing sequence can be repeated.
 */
#include <gtest/gtest.h>

#include "engine/Amp_Convo_Hi.h"
#include "engine/Autogain_Eq.h"
#include "engine/FxSwitchFade.h"
#include "engine/Shine_Chorus.h"
#include "engine/TransparentLimiter.h"
#include "support/TestHelpers.h"

#include <memory>

// Every master unit driven with extreme signals while its parameters jump between
// their extremes every block, at each device rate in turn, re-preparing the same
// objects between rates. Blocks of up to twice the prepared size are included.
namespace
{
    constexpr int preparedBlock = 512;
    // Far above any sensible audio level: it catches runaway feedback and unstable filters, not
    // clipping.
    constexpr float bound = 1.0e9f;
    // Blocks average about 512 samples, so one signal of this length spans some 64 parameter
    // changes.
    constexpr int fuzzLength = 32768;
    const double rates[] = { 22050.0, 44100.0, 48000.0, 96000.0, 44100.0 };

    // A value at one end of [lo, hi] or, now and then, anywhere between.
    float extreme (juce::Random& r, float lo, float hi)
    {
        // 0 and 1 pick lo, 2 and 3 pick hi, and 4 draws between them, a split of 40, 40 and 20
        // percent.
        const int pick = r.nextInt (5);
        return pick < 2 ? lo : pick < 4 ? hi : lo + r.nextFloat() * (hi - lo);
    }

    // Feeds `in` to both channels in blocks of random size and keeps channel 0,
    // checking that channel 1 stays finite and bounded too.
    template <typename ProcessBlock>
    void inBlocks (juce::Random& r, const float* in, float* out, int n, ProcessBlock&& processBlock)
    {
        juce::AudioBuffer<float> block (2, 2 * preparedBlock);
        for (int start = 0; start < n;)
        {
            // A length of at least 1 keeps the loop advancing, and the rest of the signal caps the
            // last block: with 100 samples left, a draw of 700 becomes 100.
            const int len = juce::jmin (n - start, 1 + r.nextInt (2 * preparedBlock));
            block.setSize (2, len, false, false, true);
            block.copyFrom (0, 0, in + start, len);
            block.copyFrom (1, 0, in + start, len);
            processBlock (block);
            EXPECT_TRUE (velloro::test::allFiniteAndBounded (block, bound));
            // The output is copied even after a failed check, since EXPECT does not return.
            std::copy (block.getReadPointer (0), block.getReadPointer (0) + len, out + start);
            start += len;
        }
    }
}

TEST (MasterFxFuzz, PowerEqualiser)
{
    kelvarine::Autogain_Eq eq;
    juce::Random r (1);
    for (const double rate : rates)
    {
        eq.prepareFilters (rate, preparedBlock);
        velloro::test::driveWithExtremes ([&] { eq.resetFilters(); },
            [&] (const float* in, float* out, int n)
            {
                inBlocks (r, in, out, n, [&] (juce::AudioBuffer<float>& b)
                {
                    kelvarine::Autogain_Eq::Parameters p;
                    p.eqOn = extreme (r, 0.0f, 1.0f);
                    p.notchHz = extreme (r, 102.0f, 8000.0f);
                    p.notchOn = extreme (r, 0.0f, 1.0f);
                    p.shelfHz = extreme (r, 102.0f, 8000.0f);
                    p.shelfQ = extreme (r, 0.5f, 5.0f);
                    p.shelfOn = extreme (r, 0.0f, 1.0f);
                    p.highPassHz = extreme (r, 20.0f, 2500.0f);
                    // 18000 Hz lies above 11025 Hz, half the lowest rate, so the filter is also
                    // driven with a cutoff beyond Nyquist.
                    p.lowPassHz = extreme (r, 600.0f, 18000.0f);
                    // Drawn apart from the Hz values, so the two can disagree, for example 2500 Hz
                    // with a normalised 0.
                    p.highPassNormalised = extreme (r, 0.0f, 1.0f);
                    p.shelfNormalised = extreme (r, 0.0f, 1.0f);
                    p.sweepRate = extreme (r, 0.1f, 10.0f);
                    p.sweepNotch = extreme (r, 0.0f, 1.0f);
                    p.sweepShelf = extreme (r, 0.0f, 1.0f);
                    eq.process (b, p);
                });
            }, bound, fuzzLength);
    }
}

TEST (MasterFxFuzz, AmplifierSimulation)
{
    kelvarine::Amp_Convo_Hi amp;
    FxSwitchFade fade;
    juce::Random r (2);
    for (const double rate : rates)
    {
        amp.prepare ({ rate, (juce::uint32) preparedBlock, 2 });
        fade.prepare (rate, preparedBlock);
        juce::AudioBuffer<float> silence (2, preparedBlock);
        // The impulse response may not be in place when prepare returns, so silent blocks are
        // processed while the message loop runs until it is. Otherwise the fuzz could pass without
        // having exercised the convolution.
        EXPECT_TRUE (velloro::test::runMessageLoopUntil ([&]
        {
            silence.clear();
            amp.processBuffer (silence);
            return amp.isImpulseResponseInstalled();
        }));

        velloro::test::driveWithExtremes ([&] { amp.reset(); },
            [&] (const float* in, float* out, int n)
            {
                inBlocks (r, in, out, n, [&] (juce::AudioBuffer<float>& b)
                {
                    amp.process (b, { extreme (r, -0.005f, 0.005f), extreme (r, 0.0f, 1.0f), extreme (r, 0.0f, 1.0f) }, fade);
                });
            }, bound, fuzzLength);
    }
}

TEST (MasterFxFuzz, ChorusDelayShimmer)
{
    auto chorus = std::make_unique<Shine_Chorus> (44100.0);
    FxSwitchFade fade;
    juce::Random r (3);
    for (const double rate : rates)
    {
        chorus->initProcess ((float) rate);
        fade.prepare (rate, preparedBlock);
        velloro::test::driveWithExtremes ([&] { chorus->Flush(); },
            [&] (const float* in, float* out, int n)
            {
                inBlocks (r, in, out, n, [&] (juce::AudioBuffer<float>& b)
                {
                    Shine_Chorus::Parameters p;
                    p.delay = extreme (r, 0.0f, 1.0f);
                    p.regen = extreme (r, 0.0f, 1.0f);
                    p.mod = extreme (r, 0.0f, 1.0f);
                    p.shimmer = extreme (r, 0.0f, 1.0f);
                    p.mix = extreme (r, 0.0f, 1.0f);
                    p.fxOn = extreme (r, 0.0f, 1.0f);
                    p.fxSync = extreme (r, 0.0f, 1.0f);
                    // Taken as beats per minute, 1 makes a beat last 60 s and 999 about 60 ms, so
                    // synced times can swing widely between two blocks.
                    p.tempo = extreme (r, 1.0f, 999.0f);
                    chorus->process (b, p, fade);
                });
            }, bound, fuzzLength);
    }
}

TEST (MasterFxFuzz, Limiter)
{
    TransparentLimiter<float> limiter;
    juce::Random r (4);
    // 10^0.3 is about 1.995, a gain of 6 dB.
    const float makeup = (float) std::pow (10.0, 0.3);
    for (const double rate : rates)
    {
        limiter.prepare (rate);
        velloro::test::driveWithExtremes ([&] { limiter.reset(); },
            [&] (const float* in, float* out, int n)
            {
                inBlocks (r, in, out, n, [&] (juce::AudioBuffer<float>& b)
                {
                    // Drawn once per block, so the limiter is switched at block edges in the
                    // middle of a signal. It is fed single stereo samples and prepared with the
                    // rate alone, so the block length itself never reaches it.
                    const bool on = r.nextBool();
                    auto* left = b.getWritePointer (0);
                    auto* right = b.getWritePointer (1);
                    for (int i = 0; i < b.getNumSamples(); ++i)
                        limiter.processSample (left[i], right[i], on, makeup);
                });
            }, bound, fuzzLength);
    }
}
