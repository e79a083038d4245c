#include "ui/controls/PanelKnobFactory.h"

#include "engine/PluginProcessor.h"

namespace kelvarine
{
    PanelKnobFactory::PanelKnobFactory (DrovaneAudioProcessor& p, std::unique_ptr<SliderKnob>* k,
                                        std::unique_ptr<NameDisplay>* l, std::unique_ptr<SliderAttachment>* a)
        : processor (p), atts (a), knobs (k), labels (l)
    {
    }

    SliderKnob& PanelKnobFactory::makeKnob (juce::Component& panel, int row, const juce::Font* labelFont)
    {
        jassert (isParamRow (row));
        const auto& p = FxParams[row];

        // The old attachment listens to the old knob: it must go before the knob does.
        atts[row].reset();

        labels[row] = std::make_unique<NameDisplay> (juce::String());
        auto& label = *labels[row];
        if (labelFont != nullptr)
            label.setFont (*labelFont);
        label.setText (p.name, juce::dontSendNotification);
        panel.addAndMakeVisible (label);

        knobs[row] = std::make_unique<SliderKnob>();
        auto& knob = *knobs[row];
        bindKnobToRow (knob, row);
        knob.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
        panel.addAndMakeVisible (knob);

        attachKnob (processor.apvts, atts[row], knob, row);
        return knob;
    }
}
