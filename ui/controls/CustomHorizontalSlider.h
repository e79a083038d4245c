#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kelvarine
{
    // A thin slider under a caption. (Its drawing comes with the envelope and blend sliders.)
    class CustomHorizontalSlider : public juce::Component
    {
    public:
        explicit CustomHorizontalSlider (const juce::String& caption) { juce::ignoreUnused (caption); }
    };
}
