#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kelvarine
{
    // The arpeggiator's editing panel. (Its sliders come with the section views.)
    class ArpView : public juce::Component
    {
    public:
        ArpView() = default;
    };
}
