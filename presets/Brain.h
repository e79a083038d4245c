#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace kelvarine
{
    // The data of the "Tindrel" preset generator: rated presets, parameter
    // weights and the generation routine. For now it holds no data.
    class Brain
    {
    public:
        explicit Brain (juce::AudioProcessorValueTreeState& state) : apvts (state) {}

        // Remembers the IDs generation never writes and reads the database.
        void initialise (const juce::StringArray& excludedParamIds) { excludedIds = excludedParamIds; }

        const juce::StringArray& getExcludedIds() const noexcept { return excludedIds; }

    private:
        juce::AudioProcessorValueTreeState& apvts;
        juce::StringArray excludedIds;

        JUCE_DECLARE_NON_COPYABLE (Brain)
    };
}
