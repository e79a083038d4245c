#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace kelvarine
{
    // The preset library. For now it holds no presets: scanning, selection,
    // loading and saving follow with the preset file format.
    class PresetManager
    {
    public:
        explicit PresetManager (juce::AudioProcessorValueTreeState& state) : apvts (state) {}

        void loadAllPresets() {}
        void selectPresetNamed (const juce::String&) {}

        // After a plug-in state was restored: no preset selected, the current
        // program rebuilt from the restored tree and not marked modified.
        void adoptRestoredState (juce::ValueTree) {}

    private:
        juce::AudioProcessorValueTreeState& apvts;

        JUCE_DECLARE_NON_COPYABLE (PresetManager)
    };
}
