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
    // The background the three effect panels share: the panel colours set for the
    // theme of the panel's look-and-feel (whichever of them paints first), a gradient
    // darker at both ends and a line along the top edge.
    void paintEffectPanelBackground (juce::Graphics&, const juce::Component& panel);

    // The master equaliser: notch, high shelf with its Q, high-pass and low-pass, each
    // with its frequency knob, the "ON" toggles of notch and shelf and the section
    // switch "EQ". What has no effect while its section or filter is off is greyed,
    // the master mix bar's modulation knobs of notch and shelf included.
    class GUIForPower_EQ : public KnobPanel
    {
    public:
        using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;

        GUIForPower_EQ (DrovaneAudioProcessor&, std::unique_ptr<SliderKnob>* knobs,
                        std::unique_ptr<NameDisplay>* labels, std::unique_ptr<SliderAttachment>* atts);
        ~GUIForPower_EQ() override;

        void paint (juce::Graphics&) override;
        void resized() override;

        // Enables every control of the section from "EQ", "ON" and "ON" as they stand.
        void setEnablementState();


        // Released by hand in the destructor, before the buttons they bind.
        std::unique_ptr<ButtonAttachment> nfAttachment, hsAttachment, eqAttachment;
        ClickToggle nfToggle { "ON" };
        ClickToggle hsToggle { "ON" };
        SwitchOnOff eqSwitch { "EQ" };

    private:
        void applyNotchRule();
        void applyShelfRule();

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GUIForPower_EQ)
    };
}
