#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "compat/JuceCompat.h"

namespace kelvarine
{
    // The brand bar over the keyboard: the maker's logo, which shows the about box
    // while the pointer stays on the bar, the product name with a globe, which opens
    // the maker's home page, and the version text. The bar has no background of its
    // own, and only its two hot-spots take clicks: elsewhere a click reaches what
    // lies behind it.
    class DrawableBar : public juce::Component
    {
    public:
        // The credits and version over a dark, translucent card, shown by the bar in
        // the middle of its parent.
        class AboutPopup : public juce::Component
        {
        public:
            AboutPopup();
            ~AboutPopup() override;

            void paint (juce::Graphics&) override;

            juce::String versionText, creditsText;

            static const juce::String trademarkNotice;

        private:
            JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutPopup)
        };

        // The flag is kept for the window's call; it changes nothing here.
        explicit DrawableBar (bool flag);
        ~DrawableBar() override;

        void mouseMove (const juce::MouseEvent&) override;
        void mouseEnter (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        void mouseDown (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;
        bool hitTest (int x, int y) override;
        void paint (juce::Graphics&) override;
        void resized() override;

        // Areas and texts again from the current size; nothing below 1 x 1.
        void updateLayout();
        // The bar's typeface at a height (the framework's default face without one).
        juce::FontOptions fontOptions (float height) const;
        // Opens the address in the browser; tells the user when there is none.
        void goOnline (const juce::String& address);
        // Hover states and the cursor for a pointer at `position`.
        void updateHover (juce::Point<float> position);

        enum LinkState
        {
            linkNormal = 0,
            linkHover,
            linkPressed
        };

        float linkX = 0.38f;
        juce::Colour linkHoverColour { 0xff6cc4ff };
        juce::Colour linkDownColour { 0xff9fd9ff };
        juce::Colour linkColour { 0xff864343 };
        juce::Image logo;
        juce::Typeface::Ptr typeface;
        juce::String linkText { "Velloro" };
        // Kept as text: the address goes out exactly as given.
        juce::String homePage;
        juce::String versionText;
        juce::Colour versionColour { 0xff808080 };
        // The version text is narrowed to end here (bar coordinates) where something
        // stands on the bar's right end; 0 leaves it at its natural width.
        float versionRight = 0.0f;
        juce::String creditsText;
        juce::Path iconSource, icon;
        juce::GlyphArrangement linkGlyphs, versionGlyphs;
        juce::Rectangle<float> aboutArea, iconArea, linkArea;
        int linkState = linkNormal;
        bool aboutHover = false;
        AboutPopup aboutPopup;

        static const juce::String noBrowserTitle, noBrowserMessage;

        // The "No browser" box (a native one, with a warning icon) with this message;
        // the link's own message when it opens nothing, and the window's help links'.
        static void showNoBrowserBox (const juce::String& message);

    private:
        void showAboutPopup();

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DrawableBar)
    };

    // The translucent product logo in the window's left margin, its height
    // following the picture's proportions. It takes no clicks.
    class show_logo_velloro : public juce::Component
    {
    public:
        explicit show_logo_velloro (juce::Image logoImage);
        ~show_logo_velloro() override;

        void paint (juce::Graphics&) override;
        void resized() override;

        juce::Image image;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (show_logo_velloro)
    };
}
