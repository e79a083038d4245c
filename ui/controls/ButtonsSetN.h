#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kelvarine
{
    // A row of radio buttons editing one choice parameter. (Its items and binding
    // come with the button rows.)
    class ButtonsSetN : public juce::Component, public juce::SettableTooltipClient
    {
    public:
        ButtonsSetN() = default;
    };
}
