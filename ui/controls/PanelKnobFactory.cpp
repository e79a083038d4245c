/*
 * Builds the name label, knob and parameter attachment of one table row and stores them at that
 * row's index in arrays it only borrows. The helpers below go through the same arrays or the
 * parameter state, and pass over whatever is absent. Rows may be built again, so teardown order
 * matters as much as creation order.
 */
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
        // The row indexes the parameter table and all three arrays, so it must be valid and the
        // arrays must be present before this call.
        jassert (isParamRow (row));
        const auto& p = FxParams[row];

        // The old attachment listens to the old knob: it must go before the knob does.
        atts[row].reset();

        labels[row] = std::make_unique<NameDisplay> (juce::String());
        auto& label = *labels[row];
        if (labelFont != nullptr)
            label.setFont (*labelFont);
        label.setText (p.name, juce::dontSendNotification);
        // The panels' names stand in places as narrow as their knobs: no side border,
        // so that a name that fits is never cut short.
        label.setBorderSize ({ 1, 0, 1, 0 });
        panel.addAndMakeVisible (label);

        // Assigning deletes any earlier knob, and a deleted component removes itself from its
        // parent panel.
        knobs[row] = std::make_unique<SliderKnob>();
        auto& knob = *knobs[row];
        bindKnobToRow (knob, row);
        knob.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
        panel.addAndMakeVisible (knob);

        // Comes last because attaching pushes the parameter's range and current value into the
        // finished knob.
        attachKnob (processor.apvts, atts[row], knob, row);
        return knob;
    }

    void placeKnobPair (std::unique_ptr<SliderKnob>* knobs, std::unique_ptr<NameDisplay>* labels, int row,
                        juce::Rectangle<int> labelArea, juce::Rectangle<int> knobArea)
    {
        // knobAt() also checks the row's range, so it has to run before labels[row] is read.
        if (knobAt (knobs, row) == nullptr || labels == nullptr || labels[row] == nullptr)
            return;
        labels[row]->setBounds (labelArea);
        knobs[row]->setBounds (knobArea);
    }

    void enableKnob (std::unique_ptr<SliderKnob>* knobs, int row, bool enabled)
    {
        if (auto* knob = knobAt (knobs, row))
            knob->setEnabled (enabled);
    }

    bool isSwitchOn (juce::AudioProcessorValueTreeState& state, const juce::String& parameterID)
    {
        auto* p = state.getParameter (parameterID);
        // getValue() is normalised to 0..1, so 0.5 is the middle whatever the parameter's real
        // range.
        return p != nullptr && p->getValue() >= 0.5f;
    }
}
