#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kelvarine
{
    // The brand bar over the keyboard. (Its logo, link, version and about box come
    // with the brand bar.)
    class DrawableBar : public juce::Component
    {
    public:
        explicit DrawableBar (bool flag)
        {
            juce::ignoreUnused (flag);
            setComponentID ("imgTernwickBar");
            setPaintingIsUnclipped (true);
        }
    };

    // The translucent product logo. (Its picture comes with the brand bar.)
    class show_logo_velloro : public juce::Component
    {
    public:
        show_logo_velloro()
        {
            setInterceptsMouseClicks (false, false);
            setPaintingIsUnclipped (true);
            setAlpha (0.5f);
        }
    };
}
