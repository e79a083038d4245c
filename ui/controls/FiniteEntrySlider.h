#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>

#include "engine/TextNumbers.h"

namespace kelvarine
{
    // A slider whose typed text never sets a value that is not a finite number: a
    // text whose number is not finite ("nan", "inf", "1e400") reads as the current
    // value, so nothing changes, and so does whatever else converts to no finite
    // value. (A slider handed NaN re-posts its update forever and the window hangs.)
    class FiniteEntrySlider : public juce::Slider
    {
    public:
        using juce::Slider::Slider;

        double getValueFromText (const juce::String& text) override
        {
            // Seen before the parameter's own reader, which turns such text into a finite number.
            bool isNumber = false;
            if (const double typed = parseDoubleSafely (text, isNumber); isNumber && ! std::isfinite (typed))
                return getValue();

            const double value = juce::Slider::getValueFromText (text);
            return std::isfinite (value) ? value : getValue();
        }
    };
}
