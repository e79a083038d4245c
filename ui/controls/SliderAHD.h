#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kelvarine
{
    // The noise envelope slider. (Its drawing and reset button come with the
    // envelope and blend sliders.)
    class SliderAHD : public juce::Component
    {
    public:
        SliderAHD (const juce::String& caption, juce::Font& captionFont) { juce::ignoreUnused (caption, captionFont); }
    };
}
