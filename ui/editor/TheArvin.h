#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kelvarine
{
    // The embedded bold Arvin typeface and the fonts the window's labels and value
    // texts are set in, so no font of the user's machine is needed. Each owner (the
    // main window, the master mix bar) makes its own typeface from the same data.
    class TheArvin
    {
    public:
        // `owner` is the component a failure box belongs to; it may be null.
        explicit TheArvin (juce::Component* owner);
        ~TheArvin();

        juce::Typeface::Ptr typeface;
        juce::Font font20, font18, font16, font14, font12, font9, font11;
        juce::Font font8;   // the framework's default sans-serif, plain, height 12

        JUCE_DECLARE_NON_COPYABLE (TheArvin)
    };
}
