#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kelvarine
{
    // A small toggle of the main window. (Its parameter binding, right-click report
    // and tooltip-copy rule come with the toggles and switches.)
    class ClickToggle : public juce::TextButton
    {
    public:
        explicit ClickToggle (const juce::String& caption) : juce::TextButton (caption)
        {
            setClickingTogglesState (true);
            setPaintingIsUnclipped (true);
        }
    };
}
