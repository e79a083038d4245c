#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kelvarine
{
    // The button that shows the voice's signal-flow picture. (The picture and its
    // call-out come with the signal-flow view.)
    class FlowView : public juce::TextButton
    {
    public:
        explicit FlowView (const juce::String& buttonText) : juce::TextButton ({}, {}) { setButtonText (buttonText); }
    };
}
