/*
 * Declares the vibrato panel, which adds no state of its own: its knobs, names and attachments
 * live in the arrays passed to the constructor and are reached by row.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

#include "ui/controls/PanelKnobFactory.h"

class DrovaneAudioProcessor;

namespace kelvarine
{
    // Vibrato depth, rate and attack time.
    class GUIForVibrato : public KnobPanel
    {
    public:
        GUIForVibrato (DrovaneAudioProcessor&, std::unique_ptr<SliderKnob>* knobs, std::unique_ptr<NameDisplay>* labels,
                       std::unique_ptr<SliderAttachment>* atts);
        ~GUIForVibrato() override;

        void paint (juce::Graphics&) override;
        void resized() override;


    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GUIForVibrato)
    };
}
