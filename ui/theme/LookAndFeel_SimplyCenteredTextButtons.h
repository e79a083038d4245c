#pragma once

#include "ui/theme/Ostrel_LookAndFeel_V1.h"

namespace kelvarine
{
    // The top bar's text buttons: centred words in the Cibreo display face on a
    // transparent body, turning reddish under the mouse.
    class LookAndFeel_SimplyCenteredTextButtons : public OstrelLookAndFeel_V1
    {
    public:
        LookAndFeel_SimplyCenteredTextButtons();
        ~LookAndFeel_SimplyCenteredTextButtons() override;

        juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;
        // The font drawButtonText draws with, so that fitting a button to its text
        // measures the words it shows.
        juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
        void drawButtonText (juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted,
                             bool shouldDrawButtonAsDown) override;

        juce::Typeface::Ptr cibreoTypeface;
        juce::Font cibreoFont;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LookAndFeel_SimplyCenteredTextButtons)
    };
}
