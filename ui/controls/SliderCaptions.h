#pragma once

#include <juce_graphics/juce_graphics.h>

namespace kelvarine
{
    // Where the sliders fit a caption: the area inset by 2 on every side, each
    // edge rounded to whole units, never of negative size.
    inline juce::Rectangle<int> captionInset (juce::Rectangle<float> area)
    {
        const int left = juce::roundToInt (area.getX() + 2.0f);
        const int top = juce::roundToInt (area.getY() + 2.0f);
        const int right = juce::roundToInt (area.getRight() - 2.0f);
        const int bottom = juce::roundToInt (area.getBottom() - 2.0f);
        return { left, top, juce::jmax (0, right - left), juce::jmax (0, bottom - top) };
    }
}
