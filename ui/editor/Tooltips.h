#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The main window's tooltip window, with the switch that turns every tooltip off.
class myToolTipWindow : public juce::TooltipWindow
{
public:
    myToolTipWindow (juce::Component* parent, int delayMs)
        : juce::TooltipWindow (parent, delayMs)
    {
    }

    juce::String getTipFor (juce::Component& c) override
    {
        return tipsEnabled ? juce::TooltipWindow::getTipFor (c) : juce::String();
    }

    bool tipsEnabled = true;
};

namespace kelvarine
{
    // A small "?" button that only carries a longer tooltip. (Its drawing and
    // texts come with the tooltips.)
    class HelpWidget : public juce::TextButton
    {
    public:
        HelpWidget() : juce::TextButton ({}, {}) { setButtonText ("?"); }
    };
}
