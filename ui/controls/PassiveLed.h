#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kelvarine
{
    // A small round lamp that takes no mouse input. (Its drawing comes with the
    // button rows and lamps.)
    class PassiveLed : public juce::Component
    {
    public:
        PassiveLed()
        {
            setPaintingIsUnclipped (true);
            setEnabled (false);
        }
    };
}
