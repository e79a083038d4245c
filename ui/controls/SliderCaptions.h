#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kelvarine
{
    // Where the thin sliders fit a caption: the area inset by 2 on every side, each
    // edge rounded to whole units, never of negative size.
    inline juce::Rectangle<int> captionInset (juce::Rectangle<float> area)
    {
        const int left = juce::roundToInt (area.getX() + 2.0f);
        const int top = juce::roundToInt (area.getY() + 2.0f);
        const int right = juce::roundToInt (area.getRight() - 2.0f);
        const int bottom = juce::roundToInt (area.getBottom() - 2.0f);
        return { left, top, juce::jmax (0, right - left), juce::jmax (0, bottom - top) };
    }

    // The thin sliders' layout: the top `share` of the height for the caption or
    // drawing, the rest for the slider, which reaches 4 units up into the top part.
    inline void layOutBelowCaption (juce::Slider& slider, juce::Rectangle<int> bounds, float share,
                                    juce::Rectangle<float>& upperArea, juce::Rectangle<float>& lowerArea)
    {
        const auto w = (float) bounds.getWidth();
        const auto h = (float) bounds.getHeight();
        const float c = share * h;
        upperArea = { 0.0f, 0.0f, w, c };
        lowerArea = { 0.0f, c, w, h - c };
        slider.setBounds (0, juce::roundToInt (c) - 4, juce::roundToInt (w), juce::roundToInt (h - c));
    }
}
