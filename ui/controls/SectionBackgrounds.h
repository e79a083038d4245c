#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kelvarine
{
    // The curved band behind the arpeggiator. (Its drawing comes with the section backgrounds.)
    class ArpSpaceBackground : public juce::Component
    {
    public:
        ArpSpaceBackground()
        {
            setInterceptsMouseClicks (false, false);
            setPaintingIsUnclipped (true);
        }
    };

    // The band behind the top section. (Its drawing comes with the section backgrounds.)
    class TopSpaceBackground : public juce::Component
    {
    public:
        TopSpaceBackground()
        {
            setInterceptsMouseClicks (false, false);
            setPaintingIsUnclipped (true);
        }

        int bandHeight = 0;
    };

    // The trapezoid behind the filter section. (Its drawing comes with the section backgrounds.)
    class FilterFrame : public juce::Component
    {
    public:
        FilterFrame() { setPaintingIsUnclipped (true); }
    };
}
