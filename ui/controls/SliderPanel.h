#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kelvarine
{
    // A drag-to-change number field. (Its drawing and typed entry come with the
    // envelope and blend sliders.)
    class SliderPanel : public juce::Slider
    {
    public:
        SliderPanel() = default;
    };
}
