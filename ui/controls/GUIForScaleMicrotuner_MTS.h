#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class DrovaneAudioProcessor;
struct MTSClient;

namespace kelvarine
{
    // The microtuning service's status (the scale loaded, its reference key and where
    // its map starts) and the slider that transposes the scale root. The status is
    // read once, when the panel is built.
    class GUIForScaleMicrotuner_MTS : public juce::Component
    {
    public:
        explicit GUIForScaleMicrotuner_MTS (DrovaneAudioProcessor&);
        ~GUIForScaleMicrotuner_MTS() override;

        void paint (juce::Graphics&) override;
        void resized() override;

        // What the panel says of a client: empty without one, " MTS-ESP Not Connected"
        // unless a master is there.
        static juce::String statusTextFor (MTSClient*);

        // The root's note name without octave ("C" .. "B"); empty outside 0..127.
        static juce::String rootName (double value);

        DrovaneAudioProcessor& processor;
        juce::Label statusLabel;
        juce::String statusText;
        juce::Slider rootSlider { juce::Slider::LinearHorizontal, juce::Slider::TextBoxLeft };
        juce::Rectangle<int> labelArea, sliderArea;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GUIForScaleMicrotuner_MTS)
    };
}
