// The panel-button and top-bar button looks.
#include <gtest/gtest.h>

#include "tests/ui/theme/GraphicsProbe.h"
#include "ui/theme/LookAndFeel_PanelBtns.h"
#include "ui/theme/LookAndFeel_SimplyCenteredTextButtons.h"

using kelvarine::LookAndFeel_PanelBtns;
using kelvarine::LookAndFeel_SimplyCenteredTextButtons;
using velloro::test::Probe;

namespace
{
    // Ties a button to the look under test. JUCE wants a look taken off its components before it
    // is destroyed, which the destructor does; declaring look before button also means the button
    // goes first.
    template <typename Look>
    struct LookButton
    {
        LookButton() { button.setLookAndFeel (&look); }
        ~LookButton() { button.setLookAndFeel (nullptr); }

        // Calls the look's text drawing alone, without the body, so every glyph and pixel in the
        // probe comes from the text.
        std::unique_ptr<Probe> text (int w, int h, bool highlighted = false)
        {
            button.setSize (w, h);
            // The button keeps the asked size, even 0, but the image needs at least one pixel each
            // way.
            auto p = std::make_unique<Probe> (juce::jmax (w, 1), juce::jmax (h, 1));
            look.drawButtonText (p->g, button, highlighted, false);
            return p;
        }

        Look look;
        juce::TextButton button { "Edit" };
    };

    // The strongest alpha in the picture, or 0 if nothing was drawn. It gives an upper limit for
    // text without knowing where the glyphs land.
    int maxAlpha (const Probe& p)
    {
        int a = 0;
        for (int y = 0; y < p.image.getHeight(); ++y)
            for (int x = 0; x < p.image.getWidth(); ++x)
                a = juce::jmax (a, (int) p.at (x, y).getAlpha());
        return a;
    }
}

// The font is 0.92 of the button's height: 10 gives 9.2, 3 gives 2.76 and 20 gives 18.4.
TEST (PanelButtons, TextFillsMostOfTheHeight)
{
    LookButton<LookAndFeel_PanelBtns> b;
    struct Case { int height; float font; };
    for (const auto c : { Case { 10, 9.2f }, Case { 3, 2.76f }, Case { 20, 18.4f } })
    {
        auto p = b.text (60, c.height);
        ASSERT_FALSE (p->renderer.glyphs.empty()) << c.height;
        EXPECT_NEAR (p->renderer.glyphs.front().fontHeight, c.font, 1e-4f) << c.height;
        // centred in the height (the indent is symmetric)
        const juce::Font font = b.look.getTextButtonFont (b.button, c.height).withHeight (c.font);
        // Half of the height left over, plus the ascent: at height 10 that is 0.4 above the line.
        // The tolerance of 0.51 allows the baseline to snap to a whole pixel.
        const float baseline = ((float) c.height - font.getHeight()) * 0.5f + font.getAscent();
        EXPECT_NEAR (p->renderer.glyphs.front().origin.y, baseline, 0.51f) << c.height;
    }

    // a text wider than the button is cut off, never squeezed
    b.button.setButtonText ("A rather long caption");
    auto narrow = b.text (30, 10);
    ASSERT_FALSE (narrow->renderer.glyphs.empty());
    // The caption has 21 characters, so fewer than 12 glyphs means it was cut. The unchanged
    // height and a horizontal scale of 1 rule out shrinking.
    EXPECT_LT (narrow->renderer.glyphs.size(), 12u);
    EXPECT_NEAR (narrow->renderer.glyphs.front().fontHeight, 9.2f, 1e-4f);
    EXPECT_FLOAT_EQ (narrow->renderer.fonts.back().getHorizontalScale(), 1.0f);

    auto none = b.text (0, 10);
    EXPECT_TRUE (none->renderer.glyphs.empty());
}

// Checks the colour rule first on its own and then through painting. Going by the results, the
// flags after the colour are focus, enabled, highlighted and down.
TEST (PanelButtons, FocusSaturatesAndDisabledHalvesAlpha)
{
    const auto half = juce::Colour::fromHSV (0.6f, 0.5f, 0.8f, 1.0f);
    EXPECT_NEAR (LookAndFeel_PanelBtns::bodyColour (half, true, true, false, false).getSaturation(), 0.7f, 0.01f);
    EXPECT_NEAR (LookAndFeel_PanelBtns::bodyColour (half, false, true, false, false).getSaturation(), 0.5f, 0.01f);
    const auto strong = juce::Colour::fromHSV (0.6f, 0.9f, 0.8f, 1.0f);
    // Focus lifts 0.5 to 0.7 above, but 0.9 stops at the limit of 1.0.
    EXPECT_NEAR (LookAndFeel_PanelBtns::bodyColour (strong, true, true, false, false).getSaturation(), 1.0f, 0.01f);
    EXPECT_EQ (LookAndFeel_PanelBtns::bodyColour (half, false, false, false, false).getAlpha(), 0x80);
    EXPECT_EQ (LookAndFeel_PanelBtns::bodyColour (half, false, true, true, false), half.contrasting (0.05f));
    // With both flags set the pressed contrast of 0.2 wins over the highlight's 0.05.
    EXPECT_EQ (LookAndFeel_PanelBtns::bodyColour (half, false, true, true, true), half.contrasting (0.2f));

    LookButton<LookAndFeel_PanelBtns> b;
    b.button.setSize (40, 20);
    Probe body (40, 20);
    b.look.drawButtonBackground (body.g, b.button, juce::Colours::white, false, false);
    EXPECT_EQ (body.at (20, 10), juce::Colours::white);
    EXPECT_LT (body.at (0, 0).getAlpha(), 0xff);   // slightly rounded corner, no outline

    b.button.setEnabled (false);
    Probe faded (40, 20);
    b.look.drawButtonBackground (faded.g, b.button, juce::Colours::white, false, false);
    EXPECT_NEAR (faded.at (20, 10).getAlpha(), 0x80, 1);
    b.button.setColour (juce::TextButton::textColourOffId, juce::Colours::white);
    // text() resizes the button but leaves it disabled, so opaque white text may come out at half
    // alpha at most.
    EXPECT_LE (maxAlpha (*b.text (60, 20)), 0x80);
}

TEST (TopBarButtons, CibreoTextInsideTheIndent)
{
    LookButton<LookAndFeel_SimplyCenteredTextButtons> b;
    ASSERT_NE (b.look.cibreoTypeface, nullptr);
    EXPECT_FLOAT_EQ (b.look.cibreoFont.getHeight(), 16.0f);
    // The look returns its own typeface although the font asked for does not name it.
    EXPECT_EQ (b.look.getTypefaceForFont (juce::Font (juce::FontOptions (12.0f))).get(), b.look.cibreoTypeface.get());

    auto p = b.text (100, 30);
    ASSERT_FALSE (p->renderer.glyphs.empty());
    EXPECT_FLOAT_EQ (p->renderer.glyphs.front().fontHeight, 24.0f);
    // yIndent 3: the text box is (2, 2, 96, 24), the line fills it
    const auto font = b.look.cibreoFont.withHeight (24.0f);
    EXPECT_NEAR (p->renderer.glyphs.front().origin.y, 2.0f + font.getAscent(), 0.51f);
}

// Drawing the text also sets the button's own body colour to transparent. At width 4 there is no
// room for a glyph, yet the colour still changes, so this does not depend on text being drawn.
TEST (TopBarButtons, BodyTurnsTransparentOnFirstTextDraw)
{
    LookButton<LookAndFeel_SimplyCenteredTextButtons> b;
    b.button.setColour (juce::TextButton::buttonColourId, juce::Colours::darkblue);
    auto tiny = b.text (4, 30);
    EXPECT_TRUE (tiny->renderer.glyphs.empty());
    EXPECT_EQ (b.button.findColour (juce::TextButton::buttonColourId), juce::Colours::transparentBlack);

    // Set back to a solid colour to show that a later draw clears it again, not just the first.
    b.button.setColour (juce::TextButton::buttonColourId, juce::Colours::darkblue);
    b.text (100, 30);
    EXPECT_EQ (b.button.findColour (juce::TextButton::buttonColourId), juce::Colours::transparentBlack);
}

TEST (TopBarButtons, HighlightTurnsHalfwayToRed)
{
    LookButton<LookAndFeel_SimplyCenteredTextButtons> b;
    // Upright strokes give plenty of fully covered pixels, the only ones compared; the soft edges
    // have lower alpha.
    b.button.setButtonText ("IIII");
    b.button.setColour (juce::TextButton::textColourOffId, juce::Colours::white);
    auto p = b.text (100, 30, true);
    const auto expected = juce::Colours::white.interpolatedWith (juce::Colours::red, 0.5f);
    int solid = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 100; ++x)
            if (p->at (x, y).getAlpha() == 0xff)
            {
                ++solid;
                EXPECT_EQ (p->at (x, y), expected);
            }
    // Makes sure the loop compared something, since a blank picture would pass every check inside
    // it.
    EXPECT_GT (solid, 10);
}

// Without its own typeface the look still has to return a usable one, never null.
TEST (TopBarButtons, MissingFaceFallsBack)
{
    LookAndFeel_SimplyCenteredTextButtons look;
    look.cibreoTypeface = nullptr;
    EXPECT_NE (look.getTypefaceForFont (juce::Font (juce::FontOptions (12.0f))), nullptr);
}
