#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace kelvarine
{
    // The oscillator waveform view; it listens to the shape parameters. (Its
    // drawing comes with the waveform view.)
    class WaveView : public juce::Component, public juce::AudioProcessorParameter::Listener
    {
    public:
        WaveView() = default;

        void parameterValueChanged (int, float) override {}
        void parameterGestureChanged (int, bool) override {}
    };
}
