#include <gtest/gtest.h>

#include "VoiceTestRig.h"
#include "engine/PluginProcessor.h"

#include <cmath>
#include <utility>
#include <vector>

// The ramps of a voice smooth changes under a sounding note; a note that starts on a
// silent voice starts from the settings as they are, however long the voice was free
// and whatever its previous note (or none) left in the ramps.
namespace
{
    // RMS of channel 0 over 8 ms around `ms` (a period of the sub octave of middle C,
    // so the sub's phase against the pad's does not move the figure).
    double levelAt (const juce::AudioBuffer<float>& b, double ms, double rate = 44100.0)
    {
        const int centre = (int) std::lround (ms * 0.001 * rate), half = (int) std::lround (0.004 * rate);
        double sum = 0.0;
        int n = 0;
        for (int i = std::max (0, centre - half); i < std::min (b.getNumSamples(), centre + half); ++i, ++n)
            sum += (double) b.getSample (0, i) * b.getSample (0, i);
        return n > 0 ? std::sqrt (sum / n) : 0.0;
    }

    // A processor at every table default, driven block by block as a host drives it.
    struct ProcessorRig
    {
        DrovaneAudioProcessor processor;
        juce::MidiBuffer midi;

        ProcessorRig()
        {
            for (auto* p : processor.getParameters())
                p->setValueNotifyingHost (p->getDefaultValue());
            processor.setPlayConfigDetails (0, 2, 44100.0, 441);
            processor.prepareToPlay (44100.0, 441);
        }

        ~ProcessorRig() { processor.releaseResources(); }

        void set (const char* id, float value)
        {
            auto* p = processor.apvts.getParameter (id);
            p->setValueNotifyingHost (p->convertTo0to1 (value));
        }

        // Renders `blocks` blocks of 10 ms, the first with `message` at its first sample.
        // The output starts where that first sample comes out, after the reported latency.
        juce::AudioBuffer<float> render (int blocks, const juce::MidiMessage* message = nullptr)
        {
            const int latency = processor.getLatencySamples();
            juce::AudioBuffer<float> out (2, blocks * 441), block (2, 441);
            out.clear();
            for (int i = 0, written = -latency; i < blocks; ++i, written += 441)
            {
                midi.clear();
                if (message != nullptr && i == 0)
                    midi.addEvent (*message, 0);
                block.clear();
                processor.processBlock (block, midi);
                const int from = std::max (0, -written), to = std::min (441, out.getNumSamples() - written);
                for (int c = 0; c < 2; ++c)
                    if (to > from)
                        out.copyFrom (c, written + from, block, c, from, to - from);
            }
            return out;
        }

        juce::AudioBuffer<float> noteOn (int blocks)
        {
            const auto m = juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100);
            return render (blocks, &m);
        }

        void noteOffAndWait()
        {
            const auto m = juce::MidiMessage::noteOff (1, 60);
            render (50, &m);
        }

        bool anyVoiceActive()
        {
            for (int i = 0; i < DrovaneAudioProcessor::numVoices; ++i)
                if (processor.getSynthVoice (i).isActive())
                    return true;
            return false;
        }
    };
}

// The first note a voice plays after construction and its tenth reach the same level,
// whichever ramped value the settings move away from where construction left it.
TEST (VoiceRamps, FirstNoteStartsLikeTheTenth)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<const char*, float>> values;
        int velocity = 100;
    };
    const Case cases[] = {
        { "Gain at its default", {} },
        { "Gain", { { "volume1", 1.0f } } },
        { "Sat drive", { { "crap", 2.0f } } },
        { "Sub Gain", { { "submix", 0.8f } } },
        { "Velo Shift", { { "plv", 1.0f }, { "velocity1", 1.0f } }, 127 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        velloro::test::VoiceRig rig;
        for (const auto& [id, value] : c.values)
            rig.set (id, value);
        rig.push();   // as the block pushes before it handles its notes

        std::vector<juce::AudioBuffer<float>> notes;
        for (int n = 0; n < 10; ++n)
        {
            rig.start (60, c.velocity);
            notes.push_back (rig.render (4410));
            rig.voice.noteStopped (true);
            rig.render (22050);
            ASSERT_FALSE (rig.voice.isActive());
        }

        for (double ms : { 5.0, 20.0, 40.0 })
        {
            const double first = levelAt (notes.front(), ms), tenth = levelAt (notes.back(), ms);
            ASSERT_GT (tenth, 0.0);
            EXPECT_NEAR (first / tenth, 1.0, 0.02) << ms << " ms";
        }
    }
}

// Key gain acts within the first 5 ms, and the filter shift and the blender's depth and
// delay act through the filters, whose cutoff smoother carries on from the last note by
// design: levels cannot show these ramps, so their values are read at the note start.
TEST (VoiceRamps, RampsBehindTheFiltersStartAtTheirTargets)
{
    velloro::test::VoiceRig rig;
    rig.set ("bpfilter1", 1.5f);   // the blender
    rig.push();
    rig.start (60);
    rig.render (4410);
    rig.voice.noteStopped (true);
    rig.render (22050);
    ASSERT_FALSE (rig.voice.isActive());

    rig.set ("fffilter1", 12.0f);
    rig.set ("mixmodap", -0.8f);
    rig.set ("msphaseap", 8.0f);
    rig.set ("gainatkey", 0.2f);
    rig.set ("keyxtrack", 48.0f);
    rig.push();
    rig.start (100);

    const auto& v = rig.voice;
    EXPECT_EQ (v.keyGain.current, v.keyGainTable[100]);
    EXPECT_EQ (v.filterShiftRatio.getCurrentValue(), 2.0f);
    EXPECT_EQ (v.blenderDepth.current, -0.8f);
    EXPECT_GT (v.delaySamples, 0.0f);
    EXPECT_EQ (v.delayRamp.current, v.delaySamples);
    EXPECT_FALSE (v.keyGain.isRunning() || v.filterShiftRatio.isRunning() || v.blenderDepth.isRunning() || v.delayRamp.isRunning());
}

// A Gain change made while every voice is free reaches the next note in full from its
// first sample: it plays as it does when Gain had that value all along.
TEST (VoiceRamps, GainChangedWhileEveryVoiceIsFreeAppliesAtTheNextNote)
{
    ProcessorRig changed, reference;
    reference.set ("volume1", 1.0f);

    for (auto* rig : { &changed, &reference })
    {
        rig->render (10);
        rig->noteOn (30);
        rig->noteOffAndWait();
        ASSERT_FALSE (rig->anyVoiceActive());
    }

    changed.set ("volume1", 1.0f);
    changed.render (5);
    reference.render (5);

    const auto a = changed.noteOn (6), b = reference.noteOn (6);
    ASSERT_GT (b.getMagnitude (0, 0, 441), 0.0f);

    // The note's voice took the new Gain before its first sample, not a glide towards it.
    for (int i = 0; i < DrovaneAudioProcessor::numVoices; ++i)
    {
        const auto& voice = changed.processor.getSynthVoice (i);
        if (voice.isActive())
        {
            EXPECT_EQ (voice.gain.current, 1.0f) << "voice " << i;
            EXPECT_FALSE (voice.gain.isRunning()) << "voice " << i;
        }
    }

    // The earlier note at half the Gain leaves only tails in the voice's blockers.
    for (double ms : { 1.0, 3.0, 5.0, 20.0, 40.0 })
        EXPECT_NEAR (levelAt (a, ms) / levelAt (b, ms), 1.0, 0.02) << ms << " ms";
}

// Under a sounding note a Gain change still glides over 50 ms.
TEST (VoiceRamps, GainChangedDuringANoteRampsOverFiftyMilliseconds)
{
    ProcessorRig changed, reference;
    for (auto* rig : { &changed, &reference })
    {
        rig->render (10);
        rig->noteOn (20);
    }

    changed.set ("volume1", 1.0f);   // from 0.5
    const auto a = changed.render (10), b = reference.render (10);

    auto ratioAt = [&] (double ms) { return levelAt (a, ms) / levelAt (b, ms); };
    EXPECT_NEAR (ratioAt (5.0), 1.1, 0.03);
    EXPECT_NEAR (ratioAt (25.0), 1.5, 0.03);
    EXPECT_NEAR (ratioAt (45.0), 1.9, 0.03);
    EXPECT_NEAR (ratioAt (60.0), 2.0, 0.005);
    EXPECT_NEAR (ratioAt (90.0), 2.0, 0.005);
}

// Ten middle Cs a second apart, each held half a second, from the processor's first
// block on: the first note sounds like the tenth, from the same offset after its
// note-on. What a level test of one voice cannot show lives here: the master gain's and
// the equaliser's smoothers at the first block, the filters' cutoff smoother on a voice
// that never sounded, and states a voice's last note left in its filters. (The cutoff
// smoother of a voice that has sounded carries on from its last note by design, which
// the blender's signal-driven cutoff would show.)
TEST (VoiceRamps, FirstNoteOfAProcessorLikeTheTenth)
{
    using Values = std::vector<std::pair<const char*, float>>;
    struct Case
    {
        const char* name;
        bool startUpSound;   // else every parameter at its table default
        Values values;
    };
    const Values dry { { "eqon", 0.0f }, { "ampli", 0.0f }, { "fxon", 0.0f } };
    const Values fastEnvelope { { "attack1", 0.0024f }, { "decay1", 2.0f }, { "sustain1", 1.0f }, { "release1", 0.05f } };
    auto join = [] (Values a, const Values& b)
    {
        for (const auto& value : b)   // one by one: GCC 12 sees a range insert here as out of bounds
            a.push_back (value);
        return a;
    };
    const Case cases[] = {
        { "start-up sound, fast envelope, dry", true, join (fastEnvelope, dry) },
        { "start-up sound, filter envelope, dry", true, join (join (fastEnvelope, dry), { { "envfilter1", 0.8f }, { "sustain1", 0.5f } }) },
        { "table defaults", false, {} },
        { "table defaults, LP 8va with its envelope", false, { { "bpfilter1", 1.25f }, { "envfilter1", 0.5f }, { "qafilter1", 0.5f } } },
    };

    constexpr int rate = 44100, blockSize = 512, notes = 10;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        DrovaneAudioProcessor processor;   // loads the start-up sound
        ASSERT_EQ (processor.presetManager.program->metadata.name, juce::String ("Velloro Space"));
        if (! c.startUpSound)
            for (auto* p : processor.getParameters())
                p->setValueNotifyingHost (p->getDefaultValue());
        for (const auto& [id, value] : c.values)
        {
            auto* p = processor.apvts.getParameter (id);
            p->setValueNotifyingHost (p->convertTo0to1 (value));
        }
        processor.setPlayConfigDetails (0, 2, rate, blockSize);
        processor.prepareToPlay (rate, blockSize);

        juce::AudioBuffer<float> out (2, notes * rate), block (2, blockSize);
        juce::MidiBuffer midi;
        for (int start = 0; start < out.getNumSamples(); start += blockSize)
        {
            const int n = std::min (blockSize, out.getNumSamples() - start);
            midi.clear();
            for (int i = 0; i < n; ++i)
            {
                if ((start + i) % rate == 0)
                    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), i);
                if ((start + i) % rate == rate / 2)
                    midi.addEvent (juce::MidiMessage::noteOff (1, 60), i);
            }
            block.setSize (2, n, false, false, true);
            block.clear();
            processor.processBlock (block, midi);
            for (int ch = 0; ch < 2; ++ch)
                out.copyFrom (ch, start, block, ch, 0, n);
        }
        processor.releaseResources();

        auto noteOf = [&] (int k)
        {
            juce::AudioBuffer<float> b (1, rate / 2);
            b.copyFrom (0, 0, out, 0, k * rate, rate / 2);
            return b;
        };
        auto onset = [] (const juce::AudioBuffer<float>& b)
        {
            for (int i = 0; i < b.getNumSamples(); ++i)
                if (std::abs (b.getSample (0, i)) > 1.0e-3f)
                    return i;
            return -1;
        };
        const auto first = noteOf (0), tenth = noteOf (notes - 1);
        ASSERT_GT (onset (tenth), 0);   // silent before each note-on
        EXPECT_EQ (onset (first), onset (tenth));
        for (double ms : { 5.0, 20.0, 40.0 })
        {
            const double a = levelAt (first, ms), b = levelAt (tenth, ms);
            ASSERT_GT (b, 0.0);
            EXPECT_NEAR (a / b, 1.0, 0.05) << ms << " ms";
        }
    }
}
