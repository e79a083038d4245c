#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kelvarine
{
    // The font the preset panels draw their texts with: plain, of the given height
    // and kerning, bound to the component's look-and-feel typeface only when that
    // typeface carries no style of its own (a styled face would lose its style).
    juce::Font makePresetsFont (const juce::Component& component, float height, float kerning);
}
