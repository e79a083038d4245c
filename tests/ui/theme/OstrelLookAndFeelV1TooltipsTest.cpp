// Tooltips, bubbles, alert boxes and the remaining widgets of the main look-and-feel.
#include <gtest/gtest.h>

#include "tests/ui/theme/GraphicsProbe.h"
#include "ui/theme/Ostrel_LookAndFeel_V1.h"

using kelvarine::OstrelLookAndFeel_V1;
using velloro::test::Probe;

namespace
{
    // Draws widgets of the look-and-feel into an off-screen probe and compares single pixels,
    // recorded glyphs and computed rectangles with expected values, so no window is needed. The
    // tests that need a look-and-feel build their own, so a scheme switched in one does not reach
    // another. They start from the default scheme, and useLightScheme changes it where light
    // colours matter. hintWidth measures the hint line in its 10-point font and so gives the
    // tooltip tests the least width a tip may have.
    int hintWidth()
    {
        return (int) std::ceil (juce::Font (juce::FontOptions (10.0f)).getStringWidthFloat (OstrelLookAndFeel_V1::tooltipHintText()));
    }

    // The new scheme must be in place before initialiseColours runs, because the tests afterwards
    // read colours both by ID and straight from colourScheme, and the two have to agree.
    void useLightScheme (OstrelLookAndFeel_V1& lf)
    {
        lf.colourScheme = OstrelLookAndFeel_V1::getBlueColourScheme();
        lf.initialiseColours();
    }
}

TEST (OstrelLookAndFeelV1Tooltip, HintNamesTheModifierOfThisPlatform)
{
   #if JUCE_MAC
    EXPECT_EQ (OstrelLookAndFeel_V1::tooltipHintText(), juce::String ("Cmd+Shift+click: copy & translate"));
   #else
    EXPECT_EQ (OstrelLookAndFeel_V1::tooltipHintText(), juce::String ("Ctrl+Shift+click: copy & translate"));
   #endif
}

TEST (OstrelLookAndFeelV1Tooltip, BoundsFitTextAndHint)
{
    OstrelLookAndFeel_V1 lf;
    const juce::Rectangle<int> parent (0, 0, 1000, 800);

    const auto oneWord = lf.getTooltipBounds ("Gain", { 100, 100 }, parent);
    // Even a single short word gives a tip wide enough for the hint line plus 8 pixels.
    EXPECT_GE (oneWord.getWidth(), hintWidth() + 8);

    const juce::String longText ("The filter envelope amount sets how far the envelope moves the cut-off frequency, "
                                 "up for positive values and down for negative ones, in octaves of the key.");
    juce::TextLayout layout;
    lf.makeTL (layout, longText);
    // With more than two lines, the first and second are each followed by another, so neither is a
    // short last line and comparing their lengths below says something about the balance.
    EXPECT_GT (layout.getNumLines(), 2);
    EXPECT_LE (layout.getWidth(), 240.0f);
    // balanced: the first line is not much longer than the others
    const float first = layout.getLine (0).getLineBoundsX().getLength();
    const float second = layout.getLine (1).getLineBoundsX().getLength();
    EXPECT_LT (std::abs (first - second), 80.0f);

    const auto wrapped = lf.getTooltipBounds (longText, { 100, 100 }, parent);
    // The wider of text and hint decides: a layout 230.4 wide asks for 244, which stands unless
    // the hint plus 8 is more. The height follows the layout alone.
    EXPECT_EQ (wrapped.getWidth(), juce::jmax ((int) (layout.getWidth() + 14.0f), hintWidth() + 8));
    EXPECT_EQ (wrapped.getHeight(), (int) (layout.getHeight() + 14.0f));
}

TEST (OstrelLookAndFeelV1Tooltip, PlacementFollowsTheParentCentre)
{
    OstrelLookAndFeel_V1 lf;
    const juce::Rectangle<int> parent (0, 0, 1000, 800);
    // The size does not depend on the point, so one measurement serves all the cases below.
    const auto size = lf.getTooltipBounds ("Tip", { 100, 100 }, parent);
    const int w = size.getWidth(), h = size.getHeight();

    struct Case { juce::Point<int> at; int x, y; };
    // The x and y sides are chosen independently. A tip 150 wide and 30 high at (800, 600) starts
    // at x = 800 - 164 = 636 and ends at 786, 14 short of the point; it starts at y = 558 and ends
    // at 588, 12 above it.
    const Case cases[] = {
        { { 100, 100 }, 100 + 28, 100 + 7 },         // left of and above the centre: right of and below the point
        { { 800, 600 }, 800 - (w + 14), 600 - h - 12 },   // right of and below: to the left and above
        { { 800, 100 }, 800 - (w + 14), 100 + 7 },
        { { 100, 600 }, 100 + 28, 600 - h - 12 },
        { { 500, 400 }, 500 + 28, 400 + 7 },         // exactly at the centre counts as left and above
    };
    for (const auto& c : cases)
    {
        const auto r = lf.getTooltipBounds ("Tip", c.at, parent);
        EXPECT_EQ (r.getX(), c.x) << c.at.toString();
        EXPECT_EQ (r.getY(), c.y) << c.at.toString();
    }

    // near an edge the tip is moved inside the parent area
    const juce::Rectangle<int> small (50, 40, 400, 300);
    // This parent starts at (50, 40), not at the origin, so a clamp that used only its width and
    // height would fail. The points lie near the top left corner, the bottom right corner and the
    // right edge.
    for (const auto at : { juce::Point<int> (60, 45), juce::Point<int> (440, 335), juce::Point<int> (445, 50) })
        EXPECT_TRUE (small.contains (lf.getTooltipBounds ("A somewhat longer tip", at, small))) << at.toString();
    // The centre is (230, 170), so the tip goes above the point. It fits there, and the clamp must
    // leave its y alone.
    const auto edge = lf.getTooltipBounds ("Tip", { 440, 330 }, { 0, 0, 460, 340 });
    EXPECT_EQ (edge.getY(), 330 - h - 12);
}

TEST (OstrelLookAndFeelV1Tooltip, LightTooltipIsPaintedOpaque)
{
    OstrelLookAndFeel_V1 lf;
    useLightScheme (lf);
    const auto tip = lf.findColour (juce::TooltipWindow::backgroundColourId);
    const auto win = lf.findColour (juce::ResizableWindow::backgroundColourId);
    // An opaque tooltip colour would make the blend below equal to the colour itself, and the test
    // would prove nothing.
    ASSERT_LT (tip.getAlpha(), 0xff);

    Probe p (220, 40);
    lf.drawTooltip (p.g, "Tip", 220, 40);
    // Moves the tip colour towards the window colour by the alpha it lacks, in whole numbers. For
    // t = 200, w = 100 and alpha 155 this is 200 + (-10000 >> 8) = 200 - 40 = 160; the shift
    // rounds down for negative differences too, which matters because the pixel is compared
    // exactly.
    const auto mix = [&] (int t, int w) { return t + (((w - t) * (255 - tip.getAlpha())) >> 8); };
    const juce::Colour expected ((juce::uint8) mix (tip.getRed(), win.getRed()), (juce::uint8) mix (tip.getGreen(), win.getGreen()),
                                 (juce::uint8) mix (tip.getBlue(), win.getBlue()), (juce::uint8) 0xff);
    EXPECT_EQ (p.at (210, 5), expected);
    EXPECT_EQ (velloro::test::countPixels (p.image, p.image.getBounds(), [] (juce::Colour c) { return c.getAlpha() != 0xff; }), 0);
    // the separator line sits 10 pixels above the bottom
    EXPECT_NE (p.at (210, 30), p.at (210, 25));
    // the text and the hint line are both drawn
    const auto hint = OstrelLookAndFeel_V1::tooltipHintText();
    // retainCharacters keeps just the spaces, so this counts the other characters: 34 - 3 = 31 for
    // the Ctrl text. The 3 added below are the letters of "Tip". The comparison is "at least", so
    // recorded glyphs for spaces do no harm.
    const auto visible = (size_t) (hint.length() - hint.retainCharacters (" ").length());
    EXPECT_GE (p.renderer.glyphs.size(), visible + 3);
}

TEST (OstrelLookAndFeelV1Bubble, IgnoresTheBubbleColours)
{
    OstrelLookAndFeel_V1 lf;
    // The least that makes the abstract class usable. The body's place comes from the rectangle
    // passed to drawBubble, not from this content size.
    struct Bubble : juce::BubbleComponent { void getContentSize (int& w, int& h) override { w = h = 10; } void paintContent (juce::Graphics&, int, int) override {} };
    Bubble bubble;
    bubble.setColour (juce::BubbleComponent::backgroundColourId, juce::Colours::red);
    bubble.setColour (juce::BubbleComponent::outlineColourId, juce::Colours::green);

    Probe p (100, 60);
    lf.drawBubble (p.g, bubble, { 50.0f, 58.0f }, { 10.0f, 5.0f, 80.0f, 40.0f });
    EXPECT_TRUE (velloro::test::near (p.at (50, 25), juce::Colour (0xbb111111), 3));
    EXPECT_TRUE (velloro::test::near (p.at (50, 5), juce::Colour (0xaaffffff), 40) || p.at (50, 5).getBrightness() > 0.6f);
    // Neither the dark body nor the whitish outline can meet this condition, so one hit means the
    // component's red was used.
    EXPECT_EQ (velloro::test::countPixels (p.image, p.image.getBounds(), [] (juce::Colour c) { return c.getRed() > 150 && c.getGreen() < 80; }), 0);
}

TEST (OstrelLookAndFeelV1Alert, BackgroundIsOpaqueOverTranslucentSchemeColour)
{
    OstrelLookAndFeel_V1 lf;
    // The test depends on this alpha: only a translucent scheme colour can show that the box is
    // made opaque.
    ASSERT_EQ (lf.findColour (juce::AlertWindow::backgroundColourId).getAlpha(), 0x55);
    EXPECT_EQ (lf.getAlertWindowButtonHeight(), 40);
    EXPECT_FLOAT_EQ (lf.getAlertWindowTitleFont().getHeight(), 18.0f);
    EXPECT_TRUE (lf.getAlertWindowTitleFont().isBold());
    EXPECT_FLOAT_EQ (lf.getAlertWindowMessageFont().getHeight(), 16.0f);
    EXPECT_FLOAT_EQ (lf.getAlertWindowFont().getHeight(), 14.0f);

    // (an alert window itself needs a desktop; its drawing takes what it reads of it)
    OstrelLookAndFeel_V1::AlertBoxParts parts;
    parts.bounds = { 0, 0, 300, 150 };
    parts.background = lf.findColour (juce::AlertWindow::backgroundColourId);
    parts.outline = lf.findColour (juce::AlertWindow::outlineColourId);
    parts.text = lf.findColour (juce::AlertWindow::textColourId);
    parts.iconType = juce::MessageBoxIconType::WarningIcon;
    juce::AttributedString message;
    message.append ("Message", juce::Font (juce::FontOptions (16.0f)), parts.text);
    juce::TextLayout layout;
    layout.createLayout (message, 200.0f);
    Probe p (300, 150);
    lf.drawAlertBoxParts (p.g, parts, { 0, 0, 300, 100 }, layout);
    // This point lies below the text area, which ends at y = 100, so it shows the bare background.
    EXPECT_EQ (p.at (250, 140), juce::Colour (0xff111100));
    EXPECT_EQ (p.renderer.glyphs.size(), 7u);   // "Message"; the icon's "!" is part of its path
}

TEST (OstrelLookAndFeelV1Widgets, ScrollBarIsEightWideWithDefaultFillThumb)
{
    OstrelLookAndFeel_V1 lf;
    EXPECT_EQ (lf.getDefaultScrollbarWidth(), 8);
    juce::ScrollBar bar (true);
    bar.setLookAndFeel (&lf);
    Probe p (8, 100);
    // The thumb starts at 20 and is 40 long, so it covers y from 20 to 60: the pixel at 40 is
    // inside it, and the one at 80 shows the track, which stays transparent.
    lf.drawScrollbar (p.g, bar, 0, 0, 8, 100, true, 20, 40, false, false);
    EXPECT_EQ (p.at (4, 40), juce::Colour (0xff42a2f2));
    EXPECT_EQ (p.at (4, 80).getAlpha(), 0);
    bar.setLookAndFeel (nullptr);
}

TEST (OstrelLookAndFeelV1Widgets, MeterAndResizerFollowTheLightScheme)
{
    OstrelLookAndFeel_V1 lf;
    const auto paintBoth = [&lf]
    {
        // Fresh images for each call: the bar is translucent, and a second painting over the first
        // would blend with it.
        Probe meter (140, 20), bar (10, 10);
        lf.drawLevelMeter (meter.g, 140, 20, 0.5f);
        lf.drawStretchableLayoutResizerBar (bar.g, 10, 10, true, true, false);
        return std::pair<juce::Colour, juce::Colour> { meter.at (70, 1), bar.at (5, 5) };
    };
    // Has to be painted before the scheme is switched, since lf is captured by reference and the
    // same lambda then gives the light colours.
    const auto [darkMeter, darkBar] = paintBoth();
    EXPECT_EQ (darkMeter, juce::Colour (0xff1a1a1e));
    EXPECT_TRUE (velloro::test::near (darkBar, juce::Colour (0xff42a2f2).withAlpha (0.5f), 2));

    useLightScheme (lf);
    const auto [lightMeter, lightBar] = paintBoth();
    EXPECT_EQ (lightMeter, lf.colourScheme.colours[OstrelLookAndFeel_V1::windowBackground]);
    // A small tolerance, because a half-transparent colour loses a little precision when it is
    // stored in the image.
    EXPECT_TRUE (velloro::test::near (lightBar, lf.colourScheme.colours[OstrelLookAndFeel_V1::defaultFill].withAlpha (0.5f), 2));
}
