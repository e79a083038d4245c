// Cost of voice allocation: a note-on that has to steal among 40 busy voices, and a block
// of dense MIDI through the synthesiser with silent voices (allocation only, no sound).
#include <benchmark/benchmark.h>

#include "engine/ginNot_Synthesiser.h"

namespace
{
    class SilentVoice : public ginNot::SynthesiserVoice
    {
    public:
        using ginNot::SynthesiserVoice::renderNextBlock;
        void noteStarted() override {}
        void noteStopped (bool allowTailOff) override
        {
            if (! allowTailOff || stolen)
            {
                clearCurrentNote();
                stolen = false;
            }
        }
        void notePressureChanged() override {}
        void notePitchbendChanged() override {}
        void noteTimbreChanged() override {}
        void noteKeyStateChanged() override {}
        void renderNextBlock (juce::AudioBuffer<float>&, int, int) override {}
    };

    struct Rig
    {
        Rig (int voiceCount)
        {
            synth.setCurrentPlaybackSampleRate (48000.0);
            for (int i = 0; i < 40; ++i)
                synth.addVoice (new SilentVoice());
            synth.applyVoiceCount (voiceCount);
        }

        ginNot::Synthesiser synth;
        juce::AudioBuffer<float> audio { 2, 512 };
    };
}

// Every note-on beyond the limit runs the full stealing search over the busy voices.
static void BM_NoteOnWithSteal (benchmark::State& state)
{
    Rig rig ((int) state.range (0));
    juce::MidiBuffer midi;
    for (int k = 0; k < 64; ++k)
        midi.addEvent (juce::MidiMessage::noteOn (1 + k % 16, 24 + k, (juce::uint8) 100), k * 8);

    for (auto _ : state)
        rig.synth.renderBlock (rig.audio, midi, 512);

    state.SetItemsProcessed (state.iterations() * 64);
}
BENCHMARK (BM_NoteOnWithSteal)->Arg (4)->Arg (20);

// Mono legato run: each note-on and note-off moves the note stack.
static void BM_MonoLegato (benchmark::State& state)
{
    Rig rig (1);
    juce::MidiBuffer midi;
    for (int k = 0; k < 32; ++k)
    {
        midi.addEvent (juce::MidiMessage::noteOn (1, 48 + k, (juce::uint8) 100), k * 16);
        midi.addEvent (juce::MidiMessage::noteOff (1, 48 + (k + 31) % 32), k * 16 + 8);
    }

    for (auto _ : state)
        rig.synth.renderBlock (rig.audio, midi, 512);

    state.SetItemsProcessed (state.iterations() * 64);
}
BENCHMARK (BM_MonoLegato);
