#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kelvarine
{
    // The 2-D pad. (Its drawing, mouse handling and parameter writes come with the pad.)
    class SliderXY : public juce::Component
    {
    public:
        SliderXY() = default;

        float thumbSize = 1.0f;   // edge of the thumb
        float margin = 0.5f;      // half the thumb
    };
}
