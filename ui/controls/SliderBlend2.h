#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kelvarine
{
    // The warp blend slider. (Its drawing and layout come with the envelope and
    // blend sliders.)
    class SliderBlend2 : public juce::Component
    {
    public:
        explicit SliderBlend2 (const juce::String& caption) { juce::ignoreUnused (caption); }
    };
}
