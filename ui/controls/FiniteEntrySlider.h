#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>

namespace kelvarine
{
    // A slider whose typed text never sets a value that is not a number: such a
    // text reads as the current value, so nothing changes. (A slider handed NaN
    // re-posts its update forever and the window hangs.)
    class FiniteEntrySlider : public juce::Slider
    {
    public:
        using juce::Slider::Slider;

        double getValueFromText (const juce::String& text) override
        {
            const double value = juce::Slider::getValueFromText (text);
            return std::isfinite (value) ? value : getValue();
        }
    };
}
