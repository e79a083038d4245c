// The section backgrounds: the arpeggiator band's two theme pictures, the top band
// with its captions, badge and arrow, and the filter block's trapezoid.
#include <gtest/gtest.h>

#include "tests/ui/controls/ControlTestSupport.h"
#include "ui/controls/SectionBackgrounds.h"
#include "ui/theme/SharedUIConstants.h"

using velloro::test::Probe;

namespace
{
    bool transparent (juce::Colour c) { return c.getAlpha() == 0; }

    // JUCE reports a component's own clicks and its children's as two separate flags. Either one
    // counts here, so a false result means that the picture lets the mouse through altogether.
    bool takesClicks (const juce::Component& c)
    {
        bool self = false, children = false;
        c.getInterceptsMouseClicks (self, children);
        return self || children;
    }

    // The panel colours are globals that rewritePanelColours() changes, so they are compared with
    // the constants they start from and not with each other.
    void expectPanelColoursAtTheirBase()
    {
        namespace base = kelvarine::initialPanelColours;
        EXPECT_EQ (kelvarine::BG_DARKEST, juce::Colour (base::darkest));
        EXPECT_EQ (kelvarine::BG_DARK, juce::Colour (base::dark));
        EXPECT_EQ (kelvarine::BG_MEDIUM, juce::Colour (base::medium));
        EXPECT_EQ (kelvarine::BG_LIGHT, juce::Colour (base::light));
        EXPECT_EQ (kelvarine::panelLines, juce::Colour (base::lines));
    }
}

TEST (ArpSpaceBackground, DrawsBothThemesOnceAndLeavesThePanelColoursAtTheirBase)
{
    // With the globals moved off their base first, the check after construction can only pass if
    // building the band has put them back. A band that merely left them alone would fail.
    kelvarine::rewritePanelColours (false);   // as if the light theme were on
    kelvarine::ArpSpaceBackground band;
    expectPanelColoursAtTheirBase();
    EXPECT_FALSE (takesClicks (band));

    // The later pixel reads rely on this size, so a wrong one ends the test here. It is four times
    // the 524 x 52 that the next test paints at.
    ASSERT_EQ (band.darkImage.getBounds(), juce::Rectangle<int> (0, 0, 2096, 208));
    ASSERT_EQ (band.lightImage.getBounds(), juce::Rectangle<int> (0, 0, 2096, 208));
    // the top corners lie above the curve; the middle under it is the gradient's middle colour
    EXPECT_TRUE (transparent (band.darkImage.getPixelAt (10, 10)));
    EXPECT_TRUE (velloro::test::near (band.darkImage.getPixelAt (1040, 150), juce::Colour (kelvarine::initialPanelColours::medium), 3))
        << band.darkImage.getPixelAt (1040, 150).toString();
    // The light picture is expected to have the same medium colour contrasted by 0.35. It is
    // worked out from the constant, so the state of the globals has no part in it.
    EXPECT_TRUE (velloro::test::near (band.lightImage.getPixelAt (1040, 150),
                                      juce::Colour (kelvarine::initialPanelColours::medium).contrasting (0.35f), 3))
        << band.lightImage.getPixelAt (1040, 150).toString();
    // symmetric about the middle
    for (int x : { 100, 400, 900 })
        EXPECT_TRUE (velloro::test::near (band.darkImage.getPixelAt (x, 190), band.darkImage.getPixelAt (2095 - x, 190), 2)) << x;
}

TEST (ArpSpaceBackground, PaintsThePictureOfTheCurrentThemeScaledToItsSize)
{
    kelvarine::OstrelLookAndFeel_V2 look;
    kelvarine::ArpSpaceBackground band;
    band.setLookAndFeel (&look);
    band.setSize (524, 52);
    // The pixel data pointer identifies the image's storage. A picture rebuilt into a new image
    // during either paint would have a different one.
    const auto* darkPixels = band.darkImage.getPixelData();

    Probe dark (524, 52);
    band.paint (dark.g);
    look.dark = false;
    Probe light (524, 52);
    band.paint (light.g);

    EXPECT_TRUE (transparent (dark.at (3, 3)));
    // The scale is 524 / 2096 = 1/4, so pixel (260, 37) covers x 1040 to 1043 and y 148 to 151 of
    // the picture, which includes (1040, 150). The tolerance leaves room for the resampling.
    EXPECT_TRUE (velloro::test::near (dark.at (260, 37), band.darkImage.getPixelAt (1040, 150), 4)) << dark.at (260, 37).toString();
    EXPECT_TRUE (velloro::test::near (light.at (260, 37), band.lightImage.getPixelAt (1040, 150), 4)) << light.at (260, 37).toString();
    EXPECT_EQ (band.darkImage.getPixelData(), darkPixels) << "the theme switch rebuilds nothing";
    band.setLookAndFeel (nullptr);
}

TEST (TopSpaceBackground, CaptionsColumnsBadgeAndArrow)
{
    kelvarine::OstrelLookAndFeel_V2 look;
    kelvarine::TopSpaceBackground top;
    top.setLookAndFeel (&look);
    top.bandHeight = 44;
    top.setSize (804, 142);
    EXPECT_FALSE (takesClicks (top));

    for (const bool dark : { true, false })
    {
        // The same component is painted twice with only this flag changed, so paint() has to look
        // the theme up each time and may not keep colours from the first pass.
        look.dark = dark;
        Probe p (804, 142);
        top.paint (p.g);
        EXPECT_EQ (top.band, juce::Rectangle<float> (0.0f, -0.5f, 804.0f, 54.0f));

        // below the band: each column 197 wide at x 0, 201, 402, 603 with a line at its left edge
        const juce::Colour text (dark ? 0xff555555u : 0xff444444u);
        // Both fills are almost transparent: alpha 8 of 255 on the dark theme and 17 on the light
        // one. Blending at such low alpha rounds the channels, hence the tolerance below.
        const juce::Colour column (dark ? 0x08ffffffu : 0x11111111u);
        // A column at 201 ends at 398, so x + 150 = 351 is inside it, while x - 2 = 199 falls in
        // the gap of 4 after the first column, which ends at 197. The column at 0 has nothing to
        // its left, so its fill is checked on its own after the loop.
        for (int x : { 201, 402, 603 })
        {
            EXPECT_EQ (p.at (x, 120), text) << x << " " << dark;
            EXPECT_TRUE (velloro::test::near (p.at (x + 150, 120), column, 2)) << x << " " << dark;
            EXPECT_TRUE (transparent (p.at (x - 2, 120))) << x << " " << dark;
        }
        EXPECT_TRUE (velloro::test::near (p.at (190, 120), column, 2));

        // the captions read upward along the left edges, ending 84 above the bottom
        const auto font = look.getPopupMenuFont().withHeight (16.5f).withExtraKerningFactor (0.02f);
        for (const char* caption : { "main pitch", "oscillators", "filters", "envelope" })
            EXPECT_TRUE (velloro::test::drewText (p, font, caption)) << caption;
        // Glyph edges are antialiased, so a pixel counts as ink when it is more than half opaque
        // and its colour, taken without the alpha, is near the text colour.
        const auto inkOfText = [&] (juce::Colour c) { return c.getAlpha() > 0x80 && velloro::test::near (c.withAlpha (1.0f), text, 0x18); };
        for (int x : { 0, 201, 402, 603 })
        {
            // The strip starts at x + 2 because the column's edge line has the text colour too and
            // would be counted as ink. It runs from y 58 down to 58 + 84 = 142, the bottom of the
            // component.
            EXPECT_GT (velloro::test::countPixels (p.image, { x + 2, 58, 16, 84 }, inkOfText), 20) << x;
            // The two rows just above the strip must hold no ink, which pins the upper end of the
            // caption. The next check does the same for the rest of the column, from x + 20 to x +
            // 190.
            EXPECT_EQ (velloro::test::countPixels (p.image, { x + 2, 56, 195, 2 }, inkOfText), 0) << x;
            EXPECT_EQ (velloro::test::countPixels (p.image, { x + 20, 56, 170, 86 }, inkOfText), 0) << x;
        }

        // the badge, then the arrow along y 50 across it
        const auto badge = p.at (60, 30);
        EXPECT_GT (badge.getAlpha(), 0xd0) << badge.toString();
        // One comparison covers both themes: the badge has to be darker than 0.3 on the dark theme
        // and must not be on the light one.
        EXPECT_EQ (badge.getBrightness() < 0.3f, dark) << badge.toString();
        EXPECT_TRUE (velloro::test::drewText (p, look.getPopupMenuFont(), "WARP engine"));
        const auto arrow = p.at (150, 50), offArrow = p.at (150, 53);
        EXPECT_NE (arrow, offArrow);
    }
    top.setLookAndFeel (nullptr);
}

TEST (FilterFrame, TrapezoidInTheWindowColour)
{
    kelvarine::OstrelLookAndFeel_V2 look;
    kelvarine::FilterFrame frame;
    frame.setLookAndFeel (&look);
    frame.setSize (98, 84);
    Probe p (98, 84);
    frame.paint (p.g);
    EXPECT_EQ (p.at (49, 40), juce::Colour (0xff1a1a1e));
    // The inset shrinks from 18 at the top to 0 at the bottom. In row 83 it is about 0.1, so x 1
    // is filled; in row 2 it is about 17.5, so x 2 and x 95 both lie outside the slanted sides.
    EXPECT_EQ (p.at (1, 83), juce::Colour (0xff1a1a1e)) << "full width at the bottom";
    EXPECT_TRUE (transparent (p.at (2, 2))) << "narrower by 18 on each side at the top";
    EXPECT_TRUE (transparent (p.at (95, 2)));

    // another look-and-feel: its window colour
    juce::LookAndFeel_V4 other;
    // The frame has already been painted once, so this also shows that the colour is looked up at
    // paint time. A second probe keeps the first picture out of the result.
    frame.setLookAndFeel (&other);
    Probe q (98, 84);
    frame.paint (q.g);
    EXPECT_EQ (q.at (49, 40), other.findColour (juce::ResizableWindow::backgroundColourId));
    frame.setLookAndFeel (nullptr);
}
