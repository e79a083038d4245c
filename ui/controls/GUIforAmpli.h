#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

#include "ui/controls/PanelKnobFactory.h"
#include "ui/controls/SwitchOnOff.h"

class DrovaneAudioProcessor;

namespace kelvarine
{
    // The amplifier simulation: its "Mix" and "Phase" knobs and the section switch
    // "AMP", which greys both knobs while the amplifier is off.
    class GUIforAmpli : public KnobPanel
    {
    public:
        using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;

        GUIforAmpli (DrovaneAudioProcessor&, std::unique_ptr<SliderKnob>* knobs, std::unique_ptr<NameDisplay>* labels,
                     std::unique_ptr<SliderAttachment>* atts);
        ~GUIforAmpli() override;

        void paint (juce::Graphics&) override;
        void resized() override;


        // Released by hand in the destructor, before the switch it binds.
        std::unique_ptr<ButtonAttachment> ampAttachment;
        SwitchOnOff ampSwitch { "AMP" };

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GUIforAmpli)
    };
}
