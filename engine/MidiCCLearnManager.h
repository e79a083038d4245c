#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace kelvarine
{
    // MIDI controller map: 128 controllers, each with up to 4 parameter bindings,
    // shared lock-free between the audio thread and the MIDI-learn panels.
    // For now it holds no bindings; learning, applying and the map file follow.
    class MidiCCLearnManager : private juce::Timer
    {
    public:
        MidiCCLearnManager() = default;
        ~MidiCCLearnManager() override { stopTimer(); }

        juce::File mapFile;
        juce::AudioProcessorValueTreeState* valueTreeState = nullptr;

        void startSaveTimer (int intervalMs) { startTimer (intervalMs); }
        void loadFromFile() {}

        // Audio thread: applies learnt controllers of the block.
        void processMidi (const juce::MidiBuffer&) noexcept {}

    private:
        void timerCallback() override {}

        JUCE_DECLARE_NON_COPYABLE (MidiCCLearnManager)
    };
}
