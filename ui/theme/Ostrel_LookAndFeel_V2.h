#pragma once

#include "ui/theme/Ostrel_LookAndFeel_V1.h"

namespace kelvarine
{
    // The application-wide look: vector knobs with a bipolar value arc for knobs
    // that have a neutral middle, framed menu items, translucent slider text boxes,
    // and the flag that tells the rest of the interface which theme is on.
    class OstrelLookAndFeel_V2 : public OstrelLookAndFeel_V1
    {
    public:
        OstrelLookAndFeel_V2();
        ~OstrelLookAndFeel_V2() override;

        void drawButtonText (juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted,
                             bool shouldDrawButtonAsDown) override;
        void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                                bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                                const juce::String& shortcutKeyText, const juce::Drawable* icon,
                                const juce::Colour* textColour) override;
        void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                               float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;
        juce::Label* createSliderTextBox (juce::Slider&) override;

        // True when the knob shows its value from the top (the pitch envelope's
        // start and sustain, and any range that starts below zero).
        static bool drawsBipolarArc (const juce::Slider&);

        // The theme a look-and-feel stands for: its flag for this class, dark for any other.
        static bool isDarkTheme (const juce::LookAndFeel&);

        juce::Typeface::Ptr sansSerifTypeface;
        bool dark = true;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OstrelLookAndFeel_V2)
    };
}
