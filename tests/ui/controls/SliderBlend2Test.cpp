// The warp blend slider: its three weights and the bars that show them.
#include <gtest/gtest.h>

#include "tests/ui/theme/GraphicsProbe.h"
#include "ui/controls/SliderBlend2.h"
#include "ui/theme/Ostrel_LookAndFeel_V2.h"

TEST (SliderBlend2, WeightsAndBars)
{
    kelvarine::OstrelLookAndFeel_V2 look;
    kelvarine::SliderBlend2 blend ({});
    blend.setLookAndFeel (&look);
    // The alpha of 0x80 is there to be ignored: isBar below compares with the fully opaque red.
    blend.setColour (juce::Slider::trackColourId, juce::Colour (0x80ff0000));   // drawn opaque
    blend.setSize (200, 100);
    EXPECT_FLOAT_EQ (blend.barWidth, 4.0f);
    EXPECT_EQ (blend.slider.getBounds(), juce::Rectangle<int> (0, 55, 200, 41));

    // drawing 4 .. 196 wide, 59 high: bars at x 4, 98 and 192, 4 wide, standing on y 59
    struct Case { double value; float a, b, c; };
    // The weights cross over linearly and add up to 1. A falls from 1 to 0 over the first half, C
    // rises from 0 to 1 over the second, and B peaks in the middle; at 0.25 that gives 0.5, 0.5
    // and 0.
    for (const auto k : { Case { 0.0, 1.0f, 0.0f, 0.0f }, Case { 0.25, 0.5f, 0.5f, 0.0f }, Case { 0.5, 0.0f, 1.0f, 0.0f },
                          Case { 0.75, 0.0f, 0.5f, 0.5f }, Case { 1.0, 0.0f, 0.0f, 1.0f } })
    {
        // No listener hears of this change, so the weights have to be brought up to date by
        // paint() and can be read only after it.
        blend.slider.setValue (k.value, juce::dontSendNotification);
        velloro::test::Probe p (200, 100);
        blend.paint (p.g);
        EXPECT_FLOAT_EQ (blend.weightA, k.a) << k.value;
        EXPECT_FLOAT_EQ (blend.weightB, k.b) << k.value;
        EXPECT_FLOAT_EQ (blend.weightC, k.c) << k.value;

        const auto isBar = [&] (int x, int y) { return velloro::test::near (p.at (x, y), juce::Colour (0xffff0000), 4); };
        // Each x is 2 inside its bar: 4 + 2, 98 + 2 and 192 + 2.
        for (const auto& [x, weight] : { std::pair { 6, k.a }, std::pair { 100, k.b }, std::pair { 194, k.c } })
        {
            EXPECT_EQ (isBar (x, 50), weight > 0.0f) << k.value << " bar at " << x;       // low on the bar
            // A bar of weight 0.5 is about half of 59 high and so stops near y 30. Row 50
            // therefore meets half and full bars, row 20 full ones only, and 0.6 separates the two
            // weights.
            EXPECT_EQ (isBar (x, 20), weight > 0.6f) << k.value << " bar at " << x;       // high: full bars only
        }
    }
    blend.setLookAndFeel (nullptr);
}

TEST (SliderBlend2, StrokeFollowsTheThemeAndAnEmptyNameWritesNothing)
{
    kelvarine::OstrelLookAndFeel_V2 look;
    kelvarine::SliderBlend2 blend ({});
    blend.setLookAndFeel (&look);
    blend.setColour (juce::Slider::trackColourId, juce::Colours::green);
    blend.setSize (60, 32);
    for (const bool dark : { true, false })
    {
        look.dark = dark;
        velloro::test::Probe p (60, 32);
        blend.paint (p.g);
        // The slider was built with an empty name, and no glyph may reach the renderer, on either
        // theme.
        EXPECT_TRUE (p.renderer.glyphs.empty());
        // the strokes are grey: light on the dark theme, dark on the light one (the bars are green)
        const auto grey = [] (juce::Colour c) { return c.getAlpha() > 20 && std::abs (c.getRed() - c.getGreen()) < 8 && std::abs (c.getGreen() - c.getBlue()) < 8; };
        const int lightPixels = velloro::test::countPixels (p.image, { 0, 0, 60, 19 }, [&] (juce::Colour c) { return grey (c) && c.getBrightness() > 0.5f; });
        const int darkPixels = velloro::test::countPixels (p.image, { 0, 0, 60, 19 }, [&] (juce::Colour c) { return grey (c) && c.getBrightness() < 0.2f; });
        // The shade that belongs to the theme must be there in quantity and the opposite one not
        // at all. Green bar pixels count for neither, since their channels are too far apart to
        // pass as grey.
        EXPECT_GT (dark ? lightPixels : darkPixels, 20) << dark;
        EXPECT_EQ (dark ? darkPixels : lightPixels, 0) << dark;
    }
    blend.setLookAndFeel (nullptr);
}
