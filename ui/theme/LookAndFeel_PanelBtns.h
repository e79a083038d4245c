#pragma once

#include "ui/theme/Ostrel_LookAndFeel_V2.h"

namespace kelvarine
{
    // The panels' small selector buttons: flat, almost square bodies that grow
    // more saturated while focused, and texts that fill most of the height.
    class LookAndFeel_PanelBtns : public OstrelLookAndFeel_V2
    {
    public:
        LookAndFeel_PanelBtns() = default;
        ~LookAndFeel_PanelBtns() override = default;

        void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                                   bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
        void drawButtonText (juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted,
                             bool shouldDrawButtonAsDown) override;

        // The body colour for a button in the given state.
        static juce::Colour bodyColour (juce::Colour background, bool focused, bool enabled, bool highlighted, bool down);
    };
}
