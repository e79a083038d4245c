// Text buttons, their fonts and text, and tick boxes of the main look-and-feel.
#include <gtest/gtest.h>

#include "tests/ui/theme/GraphicsProbe.h"
#include "ui/theme/Ostrel_LookAndFeel_V1.h"

using kelvarine::OstrelLookAndFeel_V1;
using velloro::test::Probe;

namespace
{
    // The button is declared after the look-and-feel, so it is destroyed first, and the destructor
    // detaches it as well. Keep that order: the button holds a reference to an object it does not
    // own.
    struct ButtonFixture : ::testing::Test
    {
        ButtonFixture() { button.setLookAndFeel (&lf); }
        ~ButtonFixture() override { button.setLookAndFeel (nullptr); }

        // The drawing call takes no size, so the button is resized to match the image before
        // painting. The two flags reach the drawing code as arguments and leave the button's own
        // state as it was. Returning the image by value is fine, because a juce::Image shares its
        // pixel data and outlives the probe.
        velloro::test::Pixels paintBackground (int w, int h, juce::Colour fill, bool highlighted = false, bool down = false)
        {
            button.setSize (w, h);
            Probe probe (w, h);
            lf.drawButtonBackground (probe.g, button, fill, highlighted, down);
            return probe.pixels();
        }

        OstrelLookAndFeel_V1 lf;
        juce::TextButton button { "Button" };
    };
}

TEST_F (ButtonFixture, ToggledButtonShowsOrangeSquareScaledWithHeight)
{
    button.setToggleState (true, juce::dontSendNotification);
    auto tall = paintBackground (60, 22, juce::Colours::black);
    // n = (22 - 2) / 5 = 4: a 4 x 4 square at (1, 1)
    for (int y = 1; y <= 4; ++y)
        for (int x = 1; x <= 4; ++x)
            EXPECT_EQ (tall.at (x, y), juce::Colours::orange) << x << "," << y;
    // These points lie one pixel past the square, which ends at 4 in both directions, so they pin
    // its size as well as its presence.
    EXPECT_NE (tall.at (5, 2), juce::Colours::orange);
    EXPECT_NE (tall.at (2, 5), juce::Colours::orange);

    // At height 6 the same whole-number division gives (6 - 2) / 5 = 0, so the square vanishes and
    // the whole image must be free of orange.
    auto flat = paintBackground (60, 6, juce::Colours::black);
    EXPECT_EQ (velloro::test::countPixels (flat.image, flat.image.getBounds(),
                                           [] (juce::Colour c) { return c == juce::Colours::orange; }), 0);

    // The toggle state is still on and the height is again 22, so the connected edge alone
    // accounts for the missing square.
    button.setConnectedEdges (juce::Button::ConnectedOnBottom);
    auto connected = paintBackground (60, 22, juce::Colours::black);
    EXPECT_NE (connected.at (2, 2), juce::Colours::orange);
}

TEST_F (ButtonFixture, ConnectedEdgesHaveSquareCornersAndNoToggleSquare)
{
    // Fill and outline share one opaque colour, so alpha at a corner measures how much of the
    // pixel the shape covers.
    const auto blue = juce::Colour (0xff0000ff);
    button.setColour (juce::ComboBox::outlineColourId, blue);
    button.setToggleState (true, juce::dontSendNotification);
    button.setConnectedEdges (juce::Button::ConnectedOnLeft);
    auto p = paintBackground (40, 20, blue);

    // the connected (left) corner is covered more than the rounded right one
    EXPECT_GT (p.at (0, 0).getAlpha(), p.at (39, 0).getAlpha());
    // The points mirror each other across the 40-pixel width: 39 - 1 = 38.
    EXPECT_GT (p.at (1, 1).getAlpha(), p.at (38, 1).getAlpha());
    // Height 20 would otherwise give a square of (20 - 2) / 5 = 3 pixels.
    EXPECT_EQ (velloro::test::countPixels (p.image, p.image.getBounds(),
                                           [] (juce::Colour c) { return c == juce::Colours::orange; }), 0);
}

// Both paints pass the same flags. What differs is the button's own state, which is set between
// them, so the triangles must follow that state and not the down argument.
TEST_F (ButtonFixture, PressedStateDrawsCornerTrianglesInsteadOfOutline)
{
    button.setColour (juce::ComboBox::outlineColourId, juce::Colours::black);
    auto drawnDown = paintBackground (40, 20, juce::Colours::black, true, true);
    button.setState (juce::Button::buttonDown);
    auto pressed = paintBackground (40, 20, juce::Colours::black, true, true);
    // a corner triangle's diagonal crosses (1, 2); halfway down the side there is none
    EXPECT_GT (pressed.at (1, 2).getBrightness(), pressed.at (1, 10).getBrightness() + 0.05f);
    // Without the triangles the side looks the same at both heights, hence the tight tolerance.
    EXPECT_NEAR (drawnDown.at (1, 2).getBrightness(), drawnDown.at (1, 10).getBrightness(), 0.02f);
}

TEST_F (ButtonFixture, TextFontFollowsHeight)
{
    struct Case { int height; float font; };
    // Heights 10 and 15 give 0.95 of the height. Height 40 would give 38 but stops at 15, and
    // height 0 falls back to 14 instead of an empty font.
    for (const auto c : { Case { 10, 9.5f }, Case { 40, 15.0f }, Case { 15, 14.25f }, Case { 0, 14.0f } })
        EXPECT_FLOAT_EQ (lf.getTextButtonFont (button, c.height).getHeight(), c.font) << "height " << c.height;
    EXPECT_EQ (lf.getTextButtonFont (button, 20).getTypefacePtr().get(), lf.arvinTypeface.get());
}

TEST_F (ButtonFixture, TextIsCentredOnOneLineAndSkippedWhenTooNarrow)
{
    button.setButtonText ("Two words");
    button.setSize (120, 40);
    Probe wide (120, 40);
    lf.drawButtonText (wide.g, button, false, false);
    // This must be an assertion that ends the test, since front() on an empty vector is undefined.
    ASSERT_FALSE (wide.renderer.glyphs.empty());
    const float baseline = wide.renderer.glyphs.front().origin.y;
    for (const auto& glyph : wide.renderer.glyphs)
    {
        EXPECT_FLOAT_EQ (glyph.origin.y, baseline);   // one line
        EXPECT_FLOAT_EQ (glyph.fontHeight, 15.0f);
    }

    // Two pixels leave no room for text, and an empty glyph list shows that it is dropped, not
    // squeezed.
    button.setSize (2, 40);
    Probe narrow (2, 40);
    lf.drawButtonText (narrow.g, button, false, false);
    EXPECT_TRUE (narrow.renderer.glyphs.empty());
}

TEST_F (ButtonFixture, TickBoxFillsInsteadOfTicking)
{
    button.setColour (juce::ToggleButton::tickColourId, juce::Colours::white);
    // Red marks the disabled colour, so picking it for this enabled box would fail the white
    // checks.
    button.setColour (juce::ToggleButton::tickDisabledColourId, juce::Colours::red);
    Probe off (20, 20), on (20, 20);
    lf.drawTickBox (off.g, button, 0, 0, 20, 20, false, true, false, false);
    lf.drawTickBox (on.g, button, 0, 0, 20, 20, true, true, false, false);
    EXPECT_EQ (off.at (10, 10).getAlpha(), 0);
    EXPECT_EQ (on.at (10, 10), juce::Colours::white);
    EXPECT_EQ (on.at (4, 10), juce::Colours::white);   // filled, not a tick shape
}

TEST (OstrelLookAndFeelV1Toggle, FrameworkLayoutWithOurTickBox)
{
    OstrelLookAndFeel_V1 lf;
    juce::ToggleButton toggle ("Option");
    toggle.setLookAndFeel (&lf);
    toggle.setColour (juce::ToggleButton::tickColourId, juce::Colours::white);
    toggle.setSize (120, 22);
    toggle.setToggleState (true, juce::dontSendNotification);
    Probe p (120, 22);
    lf.drawToggleButton (p.g, toggle, false, false);
    // the tick box sits at x = 4, 15 x 1.1 = 16.5 wide, centred; ticked it is filled
    EXPECT_EQ (p.at (8, 11), juce::Colours::white);
    // The box spans x from 4 to 20.5 and y from 2.75 to 19.25, so this point is well inside it but
    // away from the centre.
    EXPECT_EQ (p.at (16, 5), juce::Colours::white);
    EXPECT_FALSE (p.renderer.glyphs.empty());   // and the text beside it
    // The text has to start clear of the box's right edge at 20.5.
    EXPECT_GT (p.renderer.glyphs.front().origin.x, 25.0f);
    toggle.setLookAndFeel (nullptr);
}
