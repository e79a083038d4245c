// The master chain as the block road runs it: preparation figures, sleeping effects,
// bypass, the published display values and parameter automation at several rates.
#include <gtest/gtest.h>

#include "engine/PluginProcessor.h"
#include "support/AllocationCounter.h"
#include "support/TestHelpers.h"

namespace
{
    // Drives a whole processor as a host would: prepare it, set parameters and queue notes, then
    // render with block. Events wait in midi and the output stays in buffer, so a test queues
    // before a block and measures after it.
    class Rig
    {
    public:
        explicit Rig (double rate = 44100.0, int blockSize = 512) { prepare (rate, blockSize); }
        ~Rig() { processor.releaseResources(); }

        void prepare (double rate, int blockSize)
        {
            processor.setPlayConfigDetails (0, 2, rate, blockSize);
            processor.prepareToPlay (rate, blockSize);
            buffer.setSize (2, blockSize);
        }

        // Takes the value in the parameter's own units and normalises it, since the host call
        // expects 0 to 1.
        void set (const char* id, float value)
        {
            auto* p = processor.apvts.getParameter (id);
            p->setValueNotifyingHost (p->convertTo0to1 (value));
        }

        // A negative n keeps the current length. The last argument lets a shorter block reuse the
        // storage instead of reallocating.
        void block (int n = -1)
        {
            buffer.setSize (2, n < 0 ? buffer.getNumSamples() : n, false, false, true);
            processor.processBlock (buffer, midi);
        }

        // The offset at counts samples inside the next block. The cast picks the overload that
        // takes velocity as 0 to 127 rather than as a float from 0 to 1.
        void note (int key, int velocity, bool on = true, int at = 0)
        {
            midi.addEvent (on ? juce::MidiMessage::noteOn (1, key, (juce::uint8) velocity) : juce::MidiMessage::noteOff (1, key), at);
        }

        DrovaneAudioProcessor processor;
        juce::AudioBuffer<float> buffer;
        juce::MidiBuffer midi;
    };
}

TEST (MasterChain, PreparationFigures)
{
    struct Case { double rate; int latency; uint64_t ring; int sleepLimit; };
    // At both rates the sleep limit is 2.3 s (2.3 * 44100 = 101430), and the ring is the next
    // power of two above the delay: 61 fits in 64, but 67 needs 128.
    const Case cases[] = { { 44100.0, 61, 64, 101430 }, { 48000.0, 67, 128, 110400 } };
    Rig rig;
    for (const auto& c : cases)
    {
        // One rig is prepared again for each case, so a figure left over from the former rate
        // would fail the second one.
        rig.prepare (c.rate, 512);
        EXPECT_EQ (rig.processor.getLatencySamples(), c.latency);
        EXPECT_EQ (rig.processor.getLimiter().getRingSize(), c.ring);
        EXPECT_EQ (rig.processor.getLimiter().getDelaySamples(), (uint64_t) c.latency);
        EXPECT_EQ (rig.processor.getEffectsSleepLimit(), c.sleepLimit);
        EXPECT_NEAR (rig.processor.getDcBlockerCoefficient(), 1.0f - 126.0f / (float) c.rate, 1.0e-7f);
    }
}

TEST (MasterChain, EffectsSleepAfterExactlyTheQuietSpan)
{
    Rig rig (44100.0, 30);   // 101,430 = 30 x 3381
    // 3380 blocks make 101,400 quiet samples, 30 short of the limit. The next block reaches it
    // exactly, which pins both sides of the boundary.
    for (int b = 0; b < 3380; ++b)
        rig.block();
    EXPECT_FALSE (rig.processor.areEffectsAsleep());
    rig.block();
    EXPECT_TRUE (rig.processor.areEffectsAsleep());

    // A voice wakes them in the block it sounds.
    rig.note (60, 100);
    rig.block();
    EXPECT_FALSE (rig.processor.areEffectsAsleep());
}

TEST (MasterChain, AnEffectTailKeepsTheChainAwake)
{
    Rig rig;
    rig.set ("fxon", 1.0f);
    rig.set ("mix", 1.0f);
    rig.set ("regen", 1.0f);
    rig.set ("delay", 1.0f);
    // A short release ends the voice soon after the note-off, leaving the feedback to keep the
    // chain awake.
    rig.set ("release1", 0.01f);
    // Unity gain and no make-up: the output is the effects' output, 61 samples late.
    rig.set ("volume2", 0.0f);
    rig.set ("lim", 0.0f);
    rig.note (60, 127);
    for (int b = 0; b < 20; ++b)
        rig.block();
    rig.note (60, 0, false);
    // 101430 / 512 is 198 whole blocks with 54 samples over, so this gives 199. The check below
    // accepts 198 because the quiet span need not begin on a block edge.
    const int limitBlocks = rig.processor.getEffectsSleepLimit() / 512 + 1;
    int quietBlocks = 0;
    // The cap of 4000 blocks, about 46 s of audio, ends the loop if sleep never comes.
    for (int b = 0; b < 4000 && ! rig.processor.areEffectsAsleep(); ++b)
    {
        rig.block();
        const bool loud = rig.buffer.getMagnitude (0, rig.buffer.getNumSamples()) >= 1.0e-4f;
        quietBlocks = loud ? 0 : quietBlocks + 1;
        if (rig.processor.areEffectsAsleep())
        {
            EXPECT_GE (quietBlocks, limitBlocks - 1);
        }
    }
    // The feedback tail decays below the threshold eventually; sleep only follows that.
    EXPECT_TRUE (rig.processor.areEffectsAsleep());
}

TEST (MasterChain, BypassStopsEverythingWithoutATail)
{
    Rig rig;
    // With an 8 s release, voices that were merely released would still be in use, so a count of
    // zero after the bypass means they were cut off.
    rig.set ("release1", 8.0f);
    rig.set ("fxon", 0.0f);
    rig.set ("ampli", 0.0f);
    for (int key : { 48, 60, 67 })
        rig.note (key, 110);
    for (int b = 0; b < 10; ++b)
        rig.block();
    // Without audible output here, the silence checked after the bypass would prove nothing.
    ASSERT_GT (rig.buffer.getMagnitude (0, 512), 0.001f);

    rig.processor.processBlockBypassed (rig.buffer, rig.midi);
    EXPECT_EQ (rig.buffer.getMagnitude (0, 512), 0.0f);
    EXPECT_EQ (rig.processor.getSynth().countVoicesInUse(), 0);

    // The next processed blocks play only what the look-ahead and the effects still hold.
    for (int b = 0; b < 4; ++b)
        rig.block();
    EXPECT_LT (rig.buffer.getMagnitude (0, 512), 1.0e-3f);
}

TEST (MasterChain, DisplayEnvelopeFollowsTheHeldNoteCount)
{
    Rig rig;
    rig.set ("sustain1", 1.0f);
    // Attack and release are far shorter than the 20 blocks, about 232 ms, that the display gets
    // to settle.
    rig.set ("attack1", 0.0024f);
    rig.set ("release1", 0.01f);

    // A soft note still shows a full-height envelope.
    rig.note (60, 10);
    rig.note (64, 10);
    for (int b = 0; b < 20; ++b)
        rig.block();
    EXPECT_NEAR (rig.processor.displayEnvValue.load(), 1.0f, 0.01f);

    // Two held, one released: the count falls by two and the display releases.
    rig.note (64, 0, false);
    // Two minus two leaves 0, so the envelope falls; in the next step three minus two leaves 1,
    // and it holds.
    for (int b = 0; b < 20; ++b)
        rig.block();
    EXPECT_LT (rig.processor.displayEnvValue.load(), 0.01f);

    // Three held, one released: it keeps sustaining.
    for (int key : { 60, 64, 67 })
        rig.note (key, 100);
    rig.block();
    rig.note (67, 0, false);
    for (int b = 0; b < 20; ++b)
        rig.block();
    EXPECT_NEAR (rig.processor.displayEnvValue.load(), 1.0f, 0.01f);
}

TEST (MasterChain, DisplayLfoAndHostValues)
{
    Rig rig;
    rig.set ("lfowave", 0.25f);   // sinus
    rig.set ("lforate", 1.0f);
    rig.block();
    // The standalone host reports no tempo: 120 is published, never playing.
    EXPECT_EQ (rig.processor.publishedHostBpm.load(), 0.0f);
    EXPECT_FALSE (rig.processor.publishedHostPlaying.load());

    std::vector<float> values;
    for (int b = 0; b < 20; ++b)
    {
        rig.block();
        values.push_back (rig.processor.displayLfoValue.load());
    }
    EXPECT_GT (*std::max_element (values.begin(), values.end()) - *std::min_element (values.begin(), values.end()), 0.5f);

    // Off: the value freezes.
    rig.set ("lfowave", 0.0f);
    // One block runs first so that the change is picked up before the value is taken as frozen.
    rig.block();
    const float frozen = rig.processor.displayLfoValue.load();
    for (int b = 0; b < 10; ++b)
        rig.block();
    EXPECT_EQ (rig.processor.displayLfoValue.load(), frozen);
}

TEST (MasterChain, NoAllocationWithEveryEffectOn)
{
    Rig rig;
    for (auto [id, v] : std::initializer_list<std::pair<const char*, float>> {
             { "eqon", 1 }, { "ampli", 1 }, { "ampliWet", 0.5f }, { "fxon", 1 }, { "mix", 0.5f },
             { "shimmer", 0.5f }, { "regen", 0.6f }, { "mod", 0.5f }, { "lim", 1 }, { "hson", 1 } })
        rig.set (id, v);
    ASSERT_TRUE (velloro::test::runMessageLoopUntil ([&] { return true; }, 10));

    juce::Random random (3);
    // Four notes start in the first of each eight blocks and an all-notes-off follows in the
    // sixth, so starts, holds and releases keep overlapping with the effects.
    auto play = [&] (int b)
    {
        if (b % 8 == 0)
            for (int k = 0; k < 4; ++k)
                rig.note (36 + random.nextInt (60), 100, true, random.nextInt (512));
        if (b % 8 == 5)
            rig.midi.addEvent (juce::MidiMessage::allNotesOff (1), 0);
    };
    // These warm-up blocks are not counted, so allocations made on first use stay out of the
    // total.
    for (int b = 0; b < 200; ++b)
    {
        play (b);
        rig.block();
    }
    long allocations = 0;
    for (int b = 0; b < 300; ++b)
    {
        play (b);
        rig.set ("delay", random.nextFloat());
        rig.set ("lphertz", 600.0f + 17000.0f * random.nextFloat());
        // The counter starts after the notes and parameters are set, and processBlock is called
        // directly, so the total covers the audio callback and not the test's own work.
        velloro::test::ScopedAllocationCounter counter;
        rig.processor.processBlock (rig.buffer, rig.midi);
        allocations += counter.count();
    }
    EXPECT_EQ (allocations, 0);
}

TEST (MasterChain, AutomationFuzzStaysFiniteAndClamped)
{
    // A minute of audio in all, spread over the rates (the sanitizer build is many times slower).
#if defined(__SANITIZE_ADDRESS__)
    const double secondsPerRate = 2.0;
#else
    const double secondsPerRate = 12.0;
#endif
    // These are positions in the processor's parameter list, so adding or moving a parameter ahead
    // of them changes which ones are driven.
    const int effectRows[] = { 63, 64, 65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 75, 76, 77, 78, 79, 80, 81, 82, 83, 84, 85 };
    Rig rig;
    juce::Random random (2024);
    for (double rate : { 22050.0, 44100.0, 48000.0, 96000.0, 44100.0 })
    {
        rig.prepare (rate, 512);
        const int blocks = (int) (secondsPerRate * rate / 512.0);
        for (int b = 0; b < blocks; ++b)
        {
            // Velocities start at 1 because a note-on with velocity 0 counts as a note-off.
            if (b % 50 == 0)
                for (int k = 0; k < 3; ++k)
                    rig.note (24 + random.nextInt (84), 1 + random.nextInt (127), true, random.nextInt (512));
            if (b % 50 == 30)
                rig.midi.addEvent (juce::MidiMessage::allNotesOff (1), 0);
            for (int row : effectRows)
            {
                auto* p = rig.processor.getParameters()[row];
                // One draw in eight lands exactly on 0 or 1. nextFloat stays below 1, so without
                // this the upper end would not be reached.
                const float v = random.nextInt (8) == 0 ? (float) random.nextInt (2) : random.nextFloat();
                p->setValueNotifyingHost (v);
            }
            rig.block();
            ASSERT_TRUE (velloro::test::allFiniteAndBounded (rig.buffer, 0.99f)) << "rate " << rate << " block " << b;
        }
    }
}
