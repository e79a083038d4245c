#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "compat/JuceCompat.h"

#include <memory>

namespace kelvarine
{
    // The program's base look: the framework's V4 drawing with our palette, the
    // embedded Arvin typeface, a knob picture for large rotary sliders and our own
    // buttons, tick boxes, sliders, bubbles and tooltips.
    class OstrelLookAndFeel_V1 : public juce::LookAndFeel_V3
    {
    public:
        // Ten active colours (entries 0-8 in the order of the V4 scheme's UIColour,
        // 9 the value text of bar sliders) and the ten base colours they come from.
        struct ColourScheme
        {
            juce::Colour colours[10];
            juce::Colour baseColours[10];
        };

        enum PaletteEntry
        {
            windowBackground = 0,
            widgetBackground,
            menuBackground,
            outline,
            defaultText,
            defaultFill,
            highlightedText,
            highlightedFill,
            menuText,
            barValueText,
            numPaletteEntries
        };

        OstrelLookAndFeel_V1();
        ~OstrelLookAndFeel_V1() override;

        // Installs the colour table computed from colourScheme.colours.
        void initialiseColours();

        static ColourScheme getDarkColourScheme();
        static ColourScheme getBlueColourScheme();

        juce::Colour paletteColour (int entry) const noexcept { return colourScheme.colours[entry]; }

        juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;

        //==============================================================================
        // Buttons, toggles and tick boxes
        void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                                   bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
        juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
        void drawButtonText (juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted,
                             bool shouldDrawButtonAsDown) override;
        void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool shouldDrawButtonAsHighlighted,
                               bool shouldDrawButtonAsDown) override;
        void drawTickBox (juce::Graphics&, juce::Component&, float x, float y, float w, float h, bool ticked,
                          bool isEnabled, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
        juce::Path getTickShape (float height) override;
        juce::Path getCrossShape (float height) override;

        //==============================================================================
        // Sliders
        void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                               float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle,
                               juce::Slider&) override;
        void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional,
                               float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;
        int getSliderThumbRadius (juce::Slider&) override;
        juce::Button* createSliderButton (juce::Slider&, bool isIncrement) override;
        juce::Label* createSliderTextBox (juce::Slider&) override;
        juce::Font getSliderPopupFont (juce::Slider&) override;
        juce::Slider::SliderLayout getSliderLayout (juce::Slider&) override;
        void drawPointer (juce::Graphics&, float x, float y, float diameter, const juce::Colour&, int direction) noexcept;

        //==============================================================================
        // Menus, combo boxes, labels and text editors
        void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                                bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                                const juce::String& shortcutKeyText, const juce::Drawable* icon,
                                const juce::Colour* textColour) override;
        juce::Font getPopupMenuFont() override;
        void drawMenuBarBackground (juce::Graphics&, int width, int height, bool isMouseOverBar,
                                    juce::MenuBarComponent&) override;
        void drawMenuBarItem (juce::Graphics&, int width, int height, int itemIndex, const juce::String& itemText,
                              bool isMouseOverItem, bool isMenuOpen, bool isMouseOverBar,
                              juce::MenuBarComponent&) override;
        void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                           int buttonW, int buttonH, juce::ComboBox&) override;
        juce::Font getComboBoxFont (juce::ComboBox&) override;
        void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
        void drawLabel (juce::Graphics&, juce::Label&) override;
        void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
        void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;

        //==============================================================================
        float tooltipFontHeight = 14.0f;
        int tooltipMaxWidth = 400;
        juce::Typeface::Ptr arvinTypeface;
        ColourScheme colourScheme;
        juce::Image knobImage;

    protected:
        // A font of the Arvin typeface (the framework's default one if Arvin failed to load).
        juce::Font arvinFont (float height) const;

        // The framework's V4 look, for the routines drawn exactly as V4 draws them.
        // Its palette follows colourScheme whenever it is asked for.
        juce::LookAndFeel_V4& v4();

    private:
        class V4Delegate;
        std::unique_ptr<V4Delegate> v4Look;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OstrelLookAndFeel_V1)
    };
}
