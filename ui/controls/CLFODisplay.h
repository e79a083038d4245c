#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

#include "engine/LFO.h"

namespace kelvarine
{
    // A few cycles of the selected LFO shape, slope included, drawn with the engine's own
    // LFO so the picture is what modulates the voices. Follows "lfowave" and "lfoslewrate"
    // through parameter attachments. Message thread only.
    class CLFODisplay : public juce::Component
    {
    public:
        CLFODisplay();
        ~CLFODisplay() override;

        void paint (juce::Graphics&) override;
        void resized() override;

        // Renders width x samplesPerPixel (+ 4) LFO outputs for the current shape and slope.
        void rebuildBuffer();

        // Attaches to the waveform and slope parameters of `state` and takes their values.
        void attachToParameters (juce::AudioProcessorValueTreeState& state);

        const std::vector<float>& getSamples() const noexcept { return samples; }
        int getWaveform() const noexcept { return waveform; }
        float getSlew() const noexcept { return slew; }
        bool isLfoOn() const noexcept { return lfoOn; }

    private:
        std::vector<float> samples;
        float samplesPerPixel = 4.0f;
        std::vector<juce::String> paramIDs;
        float slew = 0.0f;
        int waveform = 0;
        bool lfoOn = true;
        LFO lfo { 44100.0f };

        // Last, so they are gone before anything their callbacks touch.
        std::vector<std::unique_ptr<juce::ParameterAttachment>> attachments;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CLFODisplay)
    };
}
