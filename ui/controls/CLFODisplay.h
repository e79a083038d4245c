#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kelvarine
{
    // The LFO shape strip. (Its drawing and parameter attachments come with the LFO display.)
    class CLFODisplay : public juce::Component
    {
    public:
        CLFODisplay() { setInterceptsMouseClicks (false, false); }
    };
}
