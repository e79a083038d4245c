#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/controls/FiniteEntrySlider.h"

namespace kelvarine
{
    // A number field changed by dragging; a right click opens an entry field
    // below it in which a value can be typed (Return applies it).
    class SliderPanel : public FiniteEntrySlider
    {
    public:
        SliderPanel();
        ~SliderPanel() override;

        void mouseDown (const juce::MouseEvent&) override;
        void mouseDrag (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;
        void paint (juce::Graphics&) override;

        float shownValue = 0.0f;
        // Shown in the panel's parent, just below the panel.
        juce::Label editor { "textEdit", {} };

    private:
        void applyTypedText();

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SliderPanel)
    };
}
