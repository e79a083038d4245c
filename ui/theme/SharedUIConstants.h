#pragma once

// Constants every view shares: icon strings drawn by the Arvin typefaces, the
// panel and knob colours, the value pop-up's slider properties, the rows the
// oscillator display follows and the about box's credits. The parameter table,
// its choice labels and the semitone ratio live in the engine's FxParams.h.

#include <juce_gui_basics/juce_gui_basics.h>

#include "engine/FxParams.h"

namespace kelvarine
{
    //==============================================================================
    // Icons: both Arvin faces draw these code points as pictures (UTF-8 below).
    inline const juce::String sNF = juce::String::fromUTF8 ("\xee\x80\x80");   // U+E000 notch
    inline const juce::String sLP = juce::String::fromUTF8 ("\xee\x80\x81");   // U+E001 low-pass
    inline const juce::String sHP = juce::String::fromUTF8 ("\xee\x80\x82");   // U+E002 high-pass
    inline const juce::String sHS = juce::String::fromUTF8 ("\xee\x80\x83");   // U+E003 high shelf
    inline const juce::String Arrow = juce::String::fromUTF8 ("\xc6\x88");     // U+0188 arrow right
    inline const juce::String Shape = juce::String::fromUTF8 ("\xc2\xa2");     // U+00A2 ramp
    inline const juce::String pulseMixLabel = juce::String::fromUTF8 ("\xc2\xb6 Mix");   // U+00B6 pulse
    // inverted envelope (U+00B5), colon, upright envelope (U+00A7)
    inline const juce::String envModLabel = juce::String::fromUTF8 ("\xc2\xb5       :       \xc2\xa7");
    inline const juce::String mainPeakLabel { "Peak Freq Shift" };

    // Value texts of the arpeggiator's mode and velocity-pattern sliders, by value.
    inline const juce::StringArray arpsName { "up", "down", "up&down", "down&up", "random", "chord" };
    inline const juce::StringArray veloName { "off", "first", "odd", "even", "random" };
    // The Arvin faces draw the infinity sign at U+007F; U+221E has no glyph of its own.
    inline const juce::String infinitySign = juce::String::charToString ((juce::juce_wchar) 0x7f);

    //==============================================================================
    // Panel colours as first built; the theme rewrite always starts from these.
    namespace initialPanelColours
    {
        inline constexpr juce::uint32 darkest = 0xff1a1a1e;
        inline constexpr juce::uint32 dark = 0xff2d2d35;
        inline constexpr juce::uint32 medium = 0xff3a3a45;
        inline constexpr juce::uint32 light = 0xff4a4a52;
        inline constexpr juce::uint32 lines = 0xff50504d;
    }

    // Rewritten by the theme switch and by the effect panels before they paint.
    inline juce::Colour BG_DARKEST { initialPanelColours::darkest };
    inline juce::Colour BG_DARK { initialPanelColours::dark };
    inline juce::Colour BG_MEDIUM { initialPanelColours::medium };
    inline juce::Colour BG_LIGHT { initialPanelColours::light };
    inline juce::Colour panelLines { initialPanelColours::lines };

    inline const juce::Colour colQuantize { 0xffc48616 };
    inline const juce::Colour colHarmonics { 0xff008433 };
    inline const juce::Colour colPulseMix { 0xff3300bb };
    inline const juce::Colour colPlainDark { 0xff242432 };

    // Sets the five panel colours for the dark or the light theme: each is its
    // initial colour's contrasting() by 0 (dark: unchanged) or 0.35 (light).
    inline void rewritePanelColours (bool darkTheme)
    {
        const float amount = darkTheme ? 0.0f : 0.35f;
        BG_DARKEST = juce::Colour (initialPanelColours::darkest).contrasting (amount);
        BG_DARK = juce::Colour (initialPanelColours::dark).contrasting (amount);
        BG_MEDIUM = juce::Colour (initialPanelColours::medium).contrasting (amount);
        BG_LIGHT = juce::Colour (initialPanelColours::light).contrasting (amount);
        panelLines = juce::Colour (initialPanelColours::lines).contrasting (amount);
    }

    //==============================================================================
    // Slider properties read by the value pop-up: bit 0 show while dragging,
    // bit 1 show on hover; the timeout is in milliseconds.
    namespace valuePopupIDs
    {
        inline const juce::Identifier flags { "kelvValuePopupFlags" };
        inline const juce::Identifier timeout { "kelvValuePopupTimeout" };
    }
}

// Parameter rows whose values change the oscillator display (row 21 before 12,
// row 41 before 27: the order the display applies them in).
inline const juce::Array<int> shapeParams { 3, 4, 5, 6, 7, 9, 10, 11, 21, 12, 14, 15, 41, 27, 28, 29, 30 };

inline const juce::String credit_text = juce::String ("Sound engine and user interface: the Velloro Synth developers\n")
                                        + "macOS build and preset manager: the Velloro Synth developers\n"
                                        + "\n"
                                        + "Arvin font: derived from PT Sans Narrow by ParaType Ltd., its signs from DejaVu Sans "
                                          "(Bitstream Vera by Bitstream, Inc., Arev by Tavmjong Bah, DejaVu changes by the DejaVu fonts team)\n"
                                        + "\n"
                                        + juce::String::fromUTF8 ("\xc2\xa9 Kelvarine. All rights reserved.");
