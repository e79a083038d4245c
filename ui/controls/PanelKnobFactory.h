#pragma once

#include "ui/controls/SliderKnob.h"

class DrovaneAudioProcessor;

namespace kelvarine
{
    // The knob factory every panel uses (the effect panels, the master mix bar, the
    // key-tracking and vibrato panels). It takes what the panels' constructors take:
    // the processor and the main window's three arrays, which keep owning the knobs,
    // labels and attachments; the panel only shows them as its children.
    class PanelKnobFactory
    {
    public:
        PanelKnobFactory (DrovaneAudioProcessor&, std::unique_ptr<SliderKnob>* knobs,
                          std::unique_ptr<NameDisplay>* labels, std::unique_ptr<SliderAttachment>* atts);

        // Makes row `row`'s name label (display name, centred; `labelFont` when given),
        // its knob (row ID, reset to the parameter's default on double-click or
        // Alt-click, no text box) and its attachment, and adds label and knob to
        // `panel`. A row built again first loses its old attachment, then its old
        // label and knob. No bounds, tooltip or name is set.
        SliderKnob& makeKnob (juce::Component& panel, int row, const juce::Font* labelFont = nullptr);

    private:
        DrovaneAudioProcessor& processor;
        std::unique_ptr<SliderAttachment>* atts;
        std::unique_ptr<SliderKnob>* knobs;
        std::unique_ptr<NameDisplay>* labels;
    };
}
