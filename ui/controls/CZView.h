#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kelvarine
{
    // The phase-distortion panel. (Its sliders come with the section views.)
    class CZView : public juce::Component
    {
    public:
        CZView() { setPaintingIsUnclipped (true); }
    };
}
