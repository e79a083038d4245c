#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kelvarine
{
    // The small procedural icon of a preset type: a grid of cells derived from the
    // type text alone, so one type looks the same in the toolbar, the filter tree
    // and the preset table, every time it is drawn.
    struct Makeicons
    {
        // Draws the icon of `text` with its top-left corner at the origin of `g`,
        // `size` pixels square, in a colour that stands out against `background`.
        // An empty text draws nothing.
        static void gen (juce::Graphics& g, const juce::String& text, juce::Colour background, int size);
    };
}
