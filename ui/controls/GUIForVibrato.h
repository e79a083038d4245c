#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

#include "ui/controls/SliderKnob.h"

class DrovaneAudioProcessor;

namespace kelvarine
{
    // Vibrato depth, rate and attack time.
    class GUIForVibrato : public juce::Component
    {
    public:
        GUIForVibrato (DrovaneAudioProcessor&, std::unique_ptr<SliderKnob>* knobs, std::unique_ptr<NameDisplay>* labels,
                       std::unique_ptr<SliderAttachment>* atts);
        ~GUIForVibrato() override;

        void paint (juce::Graphics&) override;
        void resized() override;

        DrovaneAudioProcessor& processor;
        std::unique_ptr<SliderAttachment>* atts;
        std::unique_ptr<SliderKnob>* knobs;
        std::unique_ptr<NameDisplay>* labels;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GUIForVibrato)
    };
}
