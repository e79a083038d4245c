/*
 * Checks the amplifier's convolution effect by comparing runs that must agree: wet against dry,
 * switched against steady, delayed against undelayed, and one long block against short ones. Each
 * test prepares its own instances, sets the punch and wet amounts, and feeds seeded noise or an
 * impulse. The processing works in place, so a test keeps a copy of the input or feeds a second
 * buffer to a reference instance.
 */
#include <gtest/gtest.h>

#include "engine/Amp_Convo_Hi.h"

#include <memory>
#include <vector>

using kelvarine::Amp_Convo_Hi;

namespace
{
    // Prepares an amplifier: its impulse response is in place at once.
    std::unique_ptr<Amp_Convo_Hi> makeReadyAmp (double rate, int blockSize)
    {
        auto amp = std::make_unique<Amp_Convo_Hi>();
        amp->prepare ({ rate, (juce::uint32) blockSize, 2 });
        EXPECT_TRUE (amp->isImpulseResponseInstalled());
        return amp;
    }

    // A given seed repeats the same samples, so failures can be reproduced. Values lie between
    // -level and +level, and the two channels differ because one generator fills them in turn.
    juce::AudioBuffer<float> noise (int n, int seed, float level = 0.5f)
    {
        juce::AudioBuffer<float> b (2, n);
        juce::Random r (seed);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < n; ++i)
                b.setSample (c, i, level * (r.nextFloat() * 2.0f - 1.0f));
        return b;
    }
}

TEST (AmpConvoHi, InstallsTheEmbeddedResponse)
{
    auto amp = makeReadyAmp (44100.0, 512);
    EXPECT_EQ (amp->getImpulseResponseSize(), Amp_Convo_Hi::maxImpulseResponseLength);
}

// The comparison is bit for bit, so even a rounding error from mixing in a zero wet part would
// fail. Eight blocks per punch value let the convolution and delay build up state that must not
// leak into the output.
TEST (AmpConvoHi, WetZeroIsExactlyDry)
{
    auto amp = makeReadyAmp (44100.0, 512);
    for (const float punch : { 0.0f, 0.004f, -0.004f })
    {
        amp->setParameters (punch, 0.0f);
        for (int b = 0; b < 8; ++b)
        {
            auto block = noise (512, b);
            const juce::AudioBuffer<float> dry (block);
            amp->processBuffer (block);
            for (int c = 0; c < 2; ++c)
                ASSERT_EQ (0, std::memcmp (block.getReadPointer (c), dry.getReadPointer (c), 512 * sizeof (float)));
        }
    }
}

// Wet is 1 here, so only the switch value 0, the last of the three parameters, can keep the signal
// dry.
TEST (AmpConvoHi, OffAtRestLeavesTheBufferUntouched)
{
    auto amp = makeReadyAmp (44100.0, 256);
    FxSwitchFade fade;
    fade.prepare (44100.0, 256);
    auto block = noise (256, 3);
    const juce::AudioBuffer<float> dry (block);
    amp->process (block, { 0.003f, 1.0f, 0.0f }, fade);
    for (int c = 0; c < 2; ++c)
        EXPECT_EQ (0, std::memcmp (block.getReadPointer (c), dry.getReadPointer (c), 256 * sizeof (float)));
}

// Switching on fades the processed signal in linearly over floor(0.02 x 44100)
// = 882 samples; from then on the output is the effect alone.
TEST (AmpConvoHi, SwitchingOnCrossfadesOver882Samples)
{
    auto faded = makeReadyAmp (44100.0, 64);
    auto reference = makeReadyAmp (44100.0, 64);
    FxSwitchFade fade;
    fade.prepare (44100.0, 64);
    // The reference takes the same punch and wet values directly and bypasses the fade, so it
    // supplies the fully processed signal to blend against.
    reference->setParameters (0.001f, 1.0f);

    const auto input = noise (1200, 11);
    for (int i = 0; i < 1200; ++i)
    {
        // One-sample blocks let the fade state be checked at every sample of the ramp.
        juce::AudioBuffer<float> a (2, 1), b (2, 1);
        for (int c = 0; c < 2; ++c)
        {
            a.setSample (c, 0, input.getSample (c, i));
            b.setSample (c, 0, input.getSample (c, i));
        }
        // Before the first call the fade has not yet been told to switch on, so sample 0 is exempt
        // from the ramping check.
        const bool rampingBefore = fade.isRamping() || i == 0;
        faded->process (a, { 0.001f, 1.0f, 1.0f }, fade);
        reference->processBuffer (b);

        for (int c = 0; c < 2; ++c)
        {
            const float x = input.getSample (c, i), y = b.getSample (c, 0), out = a.getSample (c, 0);
            if (i < 882)
            {
                ASSERT_TRUE (rampingBefore) << i;
                // The gain is 0 at sample 0, 0.5 at sample 441 and 881/882 at the last ramp
                // sample.
                const float g = (float) i / 882.0f;
                ASSERT_NEAR (out, g * y + (1.0f - g) * x, 1.0e-5f) << "sample " << i;
            }
            else
            {
                ASSERT_FALSE (fade.isRamping());
                // Once the ramp is over the values must match exactly, which shows that no dry
                // signal is still being mixed in.
                ASSERT_EQ (out, y) << "sample " << i;
            }
        }
    }
}

// At 48 kHz a punch of +-0.005 s delays the convolved part by 240 samples; the
// sign only flips the filtered dry copy.
TEST (AmpConvoHi, PunchDelaysTheConvolvedSignalBy240SamplesAt48k)
{
    auto plain = makeReadyAmp (48000.0, 256);
    auto late = makeReadyAmp (48000.0, 256);
    auto lateInverted = makeReadyAmp (48000.0, 256);
    plain->setParameters (0.0f, 1.0f);
    late->setParameters (0.005f, 1.0f);
    lateInverted->setParameters (-0.005f, 1.0f);
    EXPECT_EQ (late->getPunchDelayTarget(), 240.0f);

    const int total = 4096, impulseAt = 1024;   // the 10 ms ramp has ended long before
    juce::AudioBuffer<float> a (2, total), b (2, total), c (2, total);
    for (auto* buf : { &a, &b, &c })
    {
        buf->clear();
        buf->setSample (0, impulseAt, 0.5f);
        buf->setSample (1, impulseAt, 0.5f);
    }
    for (int start = 0; start < total; start += 256)
    {
        const std::pair<Amp_Convo_Hi*, juce::AudioBuffer<float>*> runs[] = { { plain.get(), &a }, { late.get(), &b }, { lateInverted.get(), &c } };
        for (auto [amp, buf] : runs)
        {
            // This buffer refers to the samples of `buf` without copying them, so each processed
            // block lands in the full-length recording.
            juce::AudioBuffer<float> part (buf->getArrayOfWritePointers(), 2, start, 256);
            amp->processBuffer (part);
        }
    }

    for (int ch = 0; ch < 2; ++ch)
    {
        float peak = 0.0f;
        for (int n = 0; n + 240 < total; ++n)
        {
            // With F the filtered part and D the delayed convolved part, b is D + F and c is D -
            // F. Half the difference gives F, half the sum gives D, and a - F leaves the convolved
            // part without delay.
            const float filtered = 0.5f * (b.getSample (ch, n) - c.getSample (ch, n));
            const float convolvedNow = a.getSample (ch, n) - filtered;
            const float convolvedLate = 0.5f * (b.getSample (ch, n + 240) + c.getSample (ch, n + 240));
            peak = juce::jmax (peak, std::abs (convolvedNow));
            ASSERT_NEAR (convolvedLate, convolvedNow, 1.0e-5f) << "channel " << ch << " sample " << n;
            // The delayed part must stay silent up to sample 1024 + 240 = 1264.
            if (n < impulseAt + 240)
            {
                ASSERT_NEAR (0.5f * (b.getSample (ch, n) + c.getSample (ch, n)), 0.0f, 1.0e-6f) << n;
            }
        }
        // Two silent signals would also match, so a real peak is required.
        EXPECT_GT (peak, 0.01f);
    }
}

// One call with 2048 samples, eight times the prepared size, must match eight calls of 256. A
// small tolerance is allowed because the two paths may round differently.
TEST (AmpConvoHi, BlocksLongerThanPreparedAreProcessedWhole)
{
    auto whole = makeReadyAmp (44100.0, 256);
    auto pieces = makeReadyAmp (44100.0, 256);
    whole->setParameters (0.002f, 0.7f);
    pieces->setParameters (0.002f, 0.7f);

    auto a = noise (2048, 5);
    juce::AudioBuffer<float> b (a);
    whole->processBuffer (a);
    for (int start = 0; start < 2048; start += 256)
    {
        juce::AudioBuffer<float> part (b.getArrayOfWritePointers(), 2, start, 256);
        pieces->processBuffer (part);
    }
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 2048; ++i)
            ASSERT_NEAR (a.getSample (c, i), b.getSample (c, i), 1.0e-4f) << c << " " << i;
}
