// Per-block cost of the arpeggiator and the controller map on the audio thread,
// and the cost of saving and restoring the plug-in state on the message thread.
#include <benchmark/benchmark.h>

#include "engine/MidiCCLearnManager.h"
#include "engine/Module_arp_retrig.h"
#include "engine/PluginProcessor.h"

// 512-sample blocks with a held chord: `range(0)` is the rate multiplier, so 12
// means 1/32 x 12 at 999 BPM, about 18 steps in every block.
static void BM_ArpeggiatorBlock (benchmark::State& state)
{
    Module_arp_retrig arp;
    arp.reset (44100.0);
    Module_arp_retrig::Settings settings;
    settings.rate = 0.0f;
    settings.multiplier = (float) state.range (0);
    Module_arp_retrig::Clock clock;
    clock.internalBpm = 999.0;

    juce::MidiBuffer midi;
    midi.ensureSize (8192);
    for (int note : { 60, 64, 67, 71 })
        midi.addEvent (juce::MidiMessage::noteOn (1, note, 0.8f), 0);
    arp.process (midi, 512, settings, clock);

    for (auto _ : state)
    {
        midi.clear();
        arp.process (midi, 512, settings, clock);
        benchmark::DoNotOptimize (midi.getNumEvents());
    }
    state.SetItemsProcessed (state.iterations() * 512);
}
BENCHMARK (BM_ArpeggiatorBlock)->Arg (1)->Arg (12);

// A block carrying 64 controller messages, each driving four bound parameters.
static void BM_ControllerMapBlock (benchmark::State& state)
{
    DrovaneAudioProcessor processor;
    kelvarine::MidiCCLearnManager map;
    map.valueTreeState = &processor.apvts;
    const auto& params = processor.getParameters();
    for (int i = 0; i < 16; ++i)
        map.bindManually (dynamic_cast<juce::RangedAudioParameter*> (params[i]), i / 4, 0.0f, 1.0f);

    juce::MidiBuffer midi;
    for (int i = 0; i < 64; ++i)
        midi.addEvent (juce::MidiMessage::controllerEvent (1, i % 4, i * 2), i * 8);

    for (auto _ : state)
        map.handleMidi (midi);
    state.SetItemsProcessed (state.iterations() * 64);
}
BENCHMARK (BM_ControllerMapBlock);

static void BM_StateSaveAndRestore (benchmark::State& state)
{
    DrovaneAudioProcessor processor;
    juce::MemoryBlock block;
    for (auto _ : state)
    {
        processor.getStateInformation (block);
        processor.setStateInformation (block.getData(), (int) block.getSize());
    }
    state.SetBytesProcessed (state.iterations() * (int64_t) block.getSize());
}
BENCHMARK (BM_StateSaveAndRestore)->Unit (benchmark::kMicrosecond);
