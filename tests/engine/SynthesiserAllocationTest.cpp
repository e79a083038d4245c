// Heap allocation on the audio thread: the note handling and rendering of the synthesiser
// must not allocate once the first blocks have run (counted with the shared counter).
#include <gtest/gtest.h>

#include "engine/ginNot_Synthesiser.h"
#include "support/AllocationCounter.h"


namespace
{
    using velloro::test::ScopedAllocationCounter;

    // A voice with a real note life: a sine while held, a release that ends by itself,
    // and the short fade of a stolen voice.
    class FadingVoice : public ginNot::SynthesiserVoice
    {
    public:
        using ginNot::SynthesiserVoice::renderNextBlock;

        // A new note and a retrigger do the same: they cancel a release in progress. The phase
        // runs on, and the old countdown does no harm because it is read only while releasing.
        void noteStarted() override { start(); }
        void noteRetriggered() override { start(); }

        // Without tail-off the voice is free before the call returns. Otherwise only a countdown
        // is set, and renderNextBlock ends the note when it runs out. The stolen flag is read
        // here, so it must be set before this call.
        void noteStopped (bool allowTailOff) override
        {
            if (! allowTailOff)
            {
                finish();
                return;
            }
            releasing = true;
            // At 48 kHz the fade takes about 4.6 ms and fits in one block of 256, while the
            // release takes 62.5 ms and spans almost twelve.
            remaining = stolen ? 220 : 3000;
        }

        void notePressureChanged() override {}
        void notePitchbendChanged() override {}
        void noteTimbreChanged() override {}
        void noteKeyStateChanged() override {}

        void renderNextBlock (juce::AudioBuffer<float>& out, int startSample, int numSamples) override
        {
            // Read once before the loop, since the note is cleared when the voice finishes
            // part-way through. Key 60 gives 0.11 radians a sample.
            const auto inc = 0.05f + 0.001f * (float) getCurrentlyPlayingNote().initialNote;

            for (int i = startSample; i < startSample + numSamples; ++i)
            {
                const auto s = 0.01f * std::sin (phase);
                // Wrapping at two pi keeps the phase small. Left to grow, a float would lose the
                // precision the sine needs.
                phase = std::fmod (phase + inc, 6.2831853f);
                for (int c = 0; c < out.getNumChannels(); ++c)
                    out.addSample (c, i, s);

                // Counted after the sample is written, so a countdown of 220 sounds for exactly
                // 220 samples. The return leaves the rest of the block as it was.
                if (releasing && --remaining <= 0)
                {
                    finish();
                    return;
                }
            }
        }

    private:
        void start() { releasing = false; }
        // Lowering the stolen flag here matters for the next note: if it stayed up, an ordinary
        // release would get the short fade.
        void finish()
        {
            clearCurrentNote();
            stolen = false;
            releasing = false;
        }

        float phase = 0.0f;
        bool releasing = false;
        int remaining = 0;
    };

    // Event positions in the script must stay below this, as each block's MIDI is rendered in one
    // call of this length.
    constexpr int blockSize = 256;

    // One block's MIDI and the voice count the block road would apply before it.
    struct ScriptBlock
    {
        juce::MidiBuffer midi;
        int voiceCount = 0; // 0: unchanged
        // Applied with every block, unlike the voice count, which has a value for leaving it
        // alone.
        bool retrigger = false;
    };

    // Builds the whole MIDI sequence in advance, so that its own allocations fall outside the
    // counted stretch.
    std::vector<ScriptBlock> makeScript()
    {
        std::vector<ScriptBlock> script;
        // A fixed seed, so both tests below play the same events and what one proves about the
        // script holds for the other.
        juce::Random random (7);
        auto add = [&] (int voiceCount, bool retrigger, auto&& fill)
        {
            ScriptBlock b;
            b.voiceCount = voiceCount;
            b.retrigger = retrigger;
            fill (b.midi);
            script.push_back (std::move (b));
        };
        auto noteOn = [] (juce::MidiBuffer& m, int ch, int key, int pos) { m.addEvent (juce::MidiMessage::noteOn (ch, key, (juce::uint8) 100), pos); };
        auto noteOff = [] (juce::MidiBuffer& m, int ch, int key, int pos) { m.addEvent (juce::MidiMessage::noteOff (ch, key), pos); };

        for (int round = 0; round < 3; ++round)
        {
            // Poly at the highest limit: forty short notes keep every voice busy (half of them
            // fading after a steal), then more notes arrive while nothing is free.
            add (20, false, [&] (juce::MidiBuffer& m)
            {
                // Each key is released one sample after it is pressed, but the release of 3000
                // samples outlasts the block, so its voice stays busy. The last event is at 47 * 5
                // + 1 = 236, inside the block.
                for (int k = 0; k < 48; ++k)
                {
                    noteOn (m, 1 + k % 16, 30 + k, k * 5);
                    noteOff (m, 1 + k % 16, 30 + k, k * 5 + 1);
                }
            });
            for (int b = 0; b < 6; ++b)
                add (0, b % 2 == 0, [&] (juce::MidiBuffer& m)
                {
                    for (int k = 0; k < 12; ++k)
                    {
                        const int key = 36 + random.nextInt (48);
                        noteOn (m, 1, key, random.nextInt (blockSize));
                        noteOn (m, 1, key, random.nextInt (blockSize)); // same key again
                        // The key is drawn separately from the one pressed above, so some of these
                        // note-offs find no sounding note.
                        noteOff (m, 1, 36 + random.nextInt (48), random.nextInt (blockSize));
                    }
                    m.addEvent (juce::MidiMessage::pitchWheel (1, random.nextInt (16384)), random.nextInt (blockSize));
                });

            // Held chord with the pedal, then mono while keys are still down.
            add (4, false, [&] (juce::MidiBuffer& m)
            {
                // The pedal goes down at sample 0 and the keys follow at positions equal to their
                // key numbers. Six keys against a limit of four force steals while the pedal is
                // held.
                m.addEvent (juce::MidiMessage::controllerEvent (1, 64, 127), 0);
                for (int k : { 48, 52, 55, 59, 62, 65 })
                    noteOn (m, 1, k, k);
            });
            add (1, false, [&] (juce::MidiBuffer& m)
            {
                // Ten keys pile up in mono, pressed 20 samples apart. Then every other one is
                // released and the odd ones stay down, so releases are taken from within the stack
                // and not just from its top.
                for (int k = 0; k < 10; ++k)
                    noteOn (m, 2, 60 + k, k * 20);
                for (int k = 0; k < 10; k += 2)
                    noteOff (m, 2, 60 + k, 200 + k);
                m.addEvent (juce::MidiMessage::controllerEvent (1, 64, 0), 220);
            });
            // Goes from poly to mono and back twice, the first mono block with retrigger and the
            // second without.
            for (int b = 0; b < 4; ++b)
                add (b % 2 == 0 ? 4 : 1, b == 1, [&] (juce::MidiBuffer& m)
                {
                    for (int k = 0; k < 8; ++k)
                    {
                        noteOn (m, 1 + k % 3, 40 + random.nextInt (40), random.nextInt (blockSize));
                        noteOff (m, 1 + k % 3, 40 + random.nextInt (40), random.nextInt (blockSize));
                    }
                });

            // Resets and sound-offs on several channels.
            add (16, false, [&] (juce::MidiBuffer& m)
            {
                // Controllers 121, 123 and 120 are reset controllers, all notes off and all sound
                // off. A note on channel 3 starts between them, so they arrive while something is
                // sounding.
                m.addEvent (juce::MidiMessage::controllerEvent (10, 121, 0), 10);
                m.addEvent (juce::MidiMessage::controllerEvent (2, 123, 0), 50);
                noteOn (m, 3, 70, 60);
                m.addEvent (juce::MidiMessage::controllerEvent (1, 120, 0), 100);
                m.addEvent (juce::MidiMessage::allNotesOff (2), 150);
            });
            for (int b = 0; b < 8; ++b)
                add (0, false, [] (juce::MidiBuffer&) {}); // let releases and fades end
        }
        return script;
    }

    void play (ginNot::Synthesiser& synth, const std::vector<ScriptBlock>& script, juce::AudioBuffer<float>& audio)
    {
        for (auto& b : script)
        {
            // The voice count changes between blocks, before any of the block's events. Zero must
            // not reach applyVoiceCount, as in the script it means no change.
            if (b.voiceCount > 0)
                synth.applyVoiceCount (b.voiceCount);
            synth.setSameNoteRetrigger (b.retrigger);
            // The voices add to the buffer, so without clearing it each block would pile up on the
            // last.
            audio.clear();
            synth.renderBlock (audio, b.midi, blockSize);
        }
    }

    TEST (SynthesiserAllocation, CounterSeesHeapAllocations)
    {
        long counted = 0;
        {
            ScopedAllocationCounter counter;
            // Two allocations, the vector object and its storage, hence the minimum of 2 below.
            auto* p = new std::vector<int> (100);
            delete p;
            // Copied out while the counter is alive and checked after the scope ends, so nothing
            // the check allocates is counted.
            counted = counter.count();
        }
        EXPECT_GE (counted, 2);

        if (velloro::test::allocationCounterSeesMalloc())
        {
            ScopedAllocationCounter counter;
            // The volatile pointer stops the compiler from dropping a malloc and free whose result
            // goes unused.
            void* volatile p = std::malloc (64);
            std::free (p);
            EXPECT_EQ (counter.count(), 1);
        }
    }

    TEST (SynthesiserAllocation, NoteHandlingAndRenderDoNotAllocateAfterWarmUp)
    {
        ginNot::Synthesiser synth;
        synth.setCurrentPlaybackSampleRate (48000.0);
        // Twice the script's highest limit of 20, which leaves room for stolen voices to fade
        // while their successors sound.
        for (int i = 0; i < 40; ++i)
            synth.addVoice (new FadingVoice());
        synth.setVoiceStealingEnabled (true);

        const auto script = makeScript();
        juce::AudioBuffer<float> audio (2, blockSize);

        // Lets whatever grows on demand reach the size this script needs. Only the second pass
        // over the same events is counted.
        play (synth, script, audio); // warm-up

        long counted = 0;
        {
            ScopedAllocationCounter counter;
            play (synth, script, audio);
            // First with tail-off, then without, so both ways of stopping everything fall under
            // the count.
            synth.turnOffAllVoices (true);
            synth.turnOffAllVoices (false);
            counted = counter.count();
        }
        EXPECT_EQ (counted, 0);
    }

    TEST (SynthesiserAllocation, ScriptReallyFillsEveryVoiceAndSwitchesModes)
    {
        // Guards the script above: it must reach the situations it claims to cover.
        ginNot::Synthesiser synth;
        synth.setCurrentPlaybackSampleRate (48000.0);
        // Keeps the pointers so the voices' own flags can be inspected from outside the
        // synthesiser.
        std::vector<FadingVoice*> voices;
        for (int i = 0; i < 40; ++i)
            synth.addVoice (voices.emplace_back (new FadingVoice()));

        const auto script = makeScript();
        juce::AudioBuffer<float> audio (2, blockSize);
        int mostActive = 0, mostStolen = 0, maxStack = 0;
        bool sawMono = false;

        for (auto& b : script)
        {
            if (b.voiceCount > 0)
                synth.applyVoiceCount (b.voiceCount);
            // Asked after the new voice count is in place, since the mode depends on it.
            sawMono = sawMono || synth.isMonoMode();
            audio.clear();
            for (const auto meta : b.midi)
            {
                // Each event gets a block of its own, one sample long, so the voices can be
                // counted after each one. The order is kept but not the spacing: the 96 events of
                // the first block take 96 samples, so none of the 220-sample fades begun there can
                // end within it.
                juce::MidiBuffer one;
                one.addEvent (meta.getMessage(), 0);
                synth.renderBlock (audio, one, 1);
                int active = 0, stolen = 0;
                for (auto* v : voices)
                {
                    active += v->isActive() ? 1 : 0;
                    stolen += v->stolen ? 1 : 0;
                }
                mostActive = juce::jmax (mostActive, active);
                mostStolen = juce::jmax (mostStolen, stolen);
                maxStack = juce::jmax (maxStack, synth.getNoteStackSize());
            }
        }

        // All 40 voices at once: 20 playing under the limit and 20 more still fading after a
        // steal.
        EXPECT_EQ (mostActive, 40);
        EXPECT_GE (mostStolen, 20);
        EXPECT_TRUE (sawMono);
        EXPECT_GE (maxStack, 5);
        // The stack must fill up enough to be worth testing and still stay within its fixed
        // capacity.
        EXPECT_LE (maxStack, ginNot::Synthesiser::noteStackCapacity);
    }
}
