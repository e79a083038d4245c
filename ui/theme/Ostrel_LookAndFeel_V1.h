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
        // As the framework draws it, in the embedded bold face: a bold font made from
        // the regular face shares its glyph-cache key ("Arvin", "Bold", height) with
        // the embedded bold face, so the header showed a mix of both faces' glyphs.
        void drawPopupMenuSectionHeader (juce::Graphics&, const juce::Rectangle<int>& area,
                                         const juce::String& sectionName) override;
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
        // Alert windows, bubbles, tooltips and call-out boxes
        juce::AlertWindow* createAlertWindow (const juce::String& title, const juce::String& message,
                                              const juce::String& button1, const juce::String& button2,
                                              const juce::String& button3, juce::MessageBoxIconType iconType,
                                              int numButtons, juce::Component* associatedComponent) override;
        void drawAlertBox (juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea,
                           juce::TextLayout&) override;
        int getAlertWindowButtonHeight() override;
        juce::Font getAlertWindowTitleFont() override;
        juce::Font getAlertWindowMessageFont() override;
        juce::Font getAlertWindowFont() override;
        void drawBubble (juce::Graphics&, juce::BubbleComponent&, const juce::Point<float>& tip,
                         const juce::Rectangle<float>& body) override;
        juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                               juce::Rectangle<int> parentArea) override;
        void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;
        void drawCallOutBoxBackground (juce::CallOutBox&, juce::Graphics&, const juce::Path&, juce::Image&) override;

        // What the alert box drawing needs of its window.
        struct AlertBoxParts
        {
            juce::Rectangle<int> bounds;
            juce::Colour background, outline, text;
            juce::MessageBoxIconType iconType = juce::MessageBoxIconType::NoIcon;
            bool crowded = false;   // extra components or more than two buttons
        };
        void drawAlertBoxParts (juce::Graphics&, const AlertBoxParts&, const juce::Rectangle<int>& textArea,
                                juce::TextLayout&);

        // Lays tooltip text out in balanced lines at most 0.6 x tooltipMaxWidth wide.
        void makeTL (juce::TextLayout&, const juce::String& text);

        // The hint under every tooltip: the gesture that copies it for translation,
        // with the modifier key the user presses on this platform.
        static juce::String tooltipHintText();

        //==============================================================================
        // Scroll bars, file browser, concertina, toolbar, property panel, level meter
        void drawScrollbar (juce::Graphics&, juce::ScrollBar&, int x, int y, int width, int height,
                            bool isScrollbarVertical, int thumbStartPosition, int thumbSize, bool isMouseOver,
                            bool isMouseDown) override;
        int getDefaultScrollbarWidth() override;
        void drawFileBrowserRow (juce::Graphics&, int width, int height, const juce::File& file,
                                 const juce::String& filename, juce::Image* icon, const juce::String& fileSizeDescription,
                                 const juce::String& fileTimeDescription, bool isDirectory, bool isItemSelected,
                                 int itemIndex, juce::DirectoryContentsDisplayComponent&) override;
        juce::Button* createFileBrowserGoUpButton() override;
        void layoutFileBrowserComponent (juce::FileBrowserComponent&, juce::DirectoryContentsDisplayComponent*,
                                         juce::FilePreviewComponent*, juce::ComboBox* currentPathBox,
                                         juce::TextEditor* filenameBox, juce::Button* goUpButton) override;
        void drawConcertinaPanelHeader (juce::Graphics&, const juce::Rectangle<int>& area, bool isMouseOver,
                                        bool isMouseDown, juce::ConcertinaPanel&, juce::Component& panel) override;
        void drawStretchableLayoutResizerBar (juce::Graphics&, int w, int h, bool isVerticalBar, bool isMouseOver,
                                              bool isMouseDragging) override;
        void paintToolbarBackground (juce::Graphics&, int width, int height, juce::Toolbar&) override;
        void paintToolbarButtonLabel (juce::Graphics&, int x, int y, int width, int height, const juce::String& text,
                                      juce::ToolbarItemComponent&) override;
        void drawPropertyPanelSectionHeader (juce::Graphics&, const juce::String& name, bool isOpen, int width,
                                             int height) override;
        void drawPropertyComponentBackground (juce::Graphics&, int width, int height, juce::PropertyComponent&) override;
        void drawPropertyComponentLabel (juce::Graphics&, int width, int height, juce::PropertyComponent&) override;
        juce::Rectangle<int> getPropertyComponentContentPosition (juce::PropertyComponent&) override;
        void drawLevelMeter (juce::Graphics&, int width, int height, float level) override;

        //==============================================================================
        float tooltipFontHeight = 14.0f;
        int tooltipMaxWidth = 400;
        juce::Typeface::Ptr arvinTypeface, arvinBoldTypeface;
        ColourScheme colourScheme;
        juce::Image knobImage;

    protected:
        // Icon or tick at the left of a menu row and the sub-menu arrow at its right;
        // both take their room out of `r`.
        void drawMenuItemMarks (juce::Graphics& g, juce::Rectangle<int>& r, juce::Rectangle<float> iconArea,
                                float fontHeight, const juce::Drawable* icon, bool isTicked,
                                bool hasSubMenu, float arrowCentreY);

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
