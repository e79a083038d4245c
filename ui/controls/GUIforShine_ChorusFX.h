#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

#include "ui/controls/ClickToggle.h"
#include "ui/controls/PanelKnobFactory.h"
#include "ui/controls/SwitchOnOff.h"

class DrovaneAudioProcessor;

namespace kelvarine
{
    // The chorus, delay and shimmer effect: five knobs, the tempo-sync toggle "T" and
    // the section switch "FX", which greys the knobs and "T" while the effect is off
    // ("T" keeps its state).
    class GUIforShine_ChorusFX : public KnobPanel
    {
    public:
        using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;

        GUIforShine_ChorusFX (DrovaneAudioProcessor&, std::unique_ptr<SliderKnob>* knobs,
                              std::unique_ptr<NameDisplay>* labels, std::unique_ptr<SliderAttachment>* atts);
        ~GUIforShine_ChorusFX() override;

        void paint (juce::Graphics&) override;
        void resized() override;

        // Enables the knobs and "T" from "FX" as it stands.
        void setEnablementState();


        // Released by hand in the destructor, before the buttons they bind.
        std::unique_ptr<ButtonAttachment> fxAttachment, syncAttachment;
        SwitchOnOff fxSwitch { "FX" };
        ClickToggle syncToggle { "T" };

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GUIforShine_ChorusFX)
    };
}
