// The procedural preset-type icons: structure, colours and determinism.
#include <gtest/gtest.h>

#include "ui/presets/Makeicons.h"
#include "ui/theme/GraphicsProbe.h"

using kelvarine::Makeicons;
using velloro::test::Probe;

namespace
{
    const juce::Colour darkBackground (0xff1a1a1e);

    juce::Image icon (const juce::String& text, int size, juce::Colour background = darkBackground)
    {
        Probe p (size, size);
        Makeicons::gen (p.g, text, background, size);
        return p.image;
    }

    bool samePixels (const juce::Image& a, const juce::Image& b)
    {
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;
        return true;
    }

    int paintedPixels (const juce::Image& image)
    {
        return velloro::test::countPixels (image, image.getBounds(), [] (juce::Colour c) { return c.getAlpha() > 0; });
    }
}

TEST (Makeicons, ShortTextDrawsAFourByFourGridOfCellsAtSize14)
{
    // S = 12, cell 3, 16 cells; every cell starts with a coloured bar 1.8 wide, and
    // the odd character 'a' (every third cell) adds a full-width block of the path.
    const auto image = icon ("pad", 14);
    const auto p = image.getPixelAt (1, 1);
    const auto d = image.getPixelAt (7, 1);

    for (int j = 0; j < 16; ++j)
    {
        const int x = 1 + 3 * (j % 4), y = 1 + 3 * (j / 4);
        const auto ch = juce::String ("pad")[j % 3];
        SCOPED_TRACE (j);
        EXPECT_EQ (image.getPixelAt (x, y).getAlpha(), 255);
        EXPECT_EQ (image.getPixelAt (x + 2, y).getAlpha() > 0, ch == 'a');   // the gap after the bar
        if (ch != 'a')
        {
            EXPECT_EQ (image.getPixelAt (x, y), ch == 'p' ? p : d);
        }
    }

    EXPECT_NE (p, d);   // the hue follows the character
    for (int i = 0; i < 14; ++i)
    {
        EXPECT_EQ (image.getPixelAt (13, i).getAlpha(), 0);
        EXPECT_EQ (image.getPixelAt (i, 13).getAlpha(), 0);
    }
}

TEST (Makeicons, LongTextHasNoColouredBarsAndCellsOfAFifth)
{
    // 20 characters: cell = S / 5 = 4 at size 22; 'a' (odd, at j = 0) fills a whole cell.
    const auto image = icon ("abcdefghijklmnopqrst", 22);
    EXPECT_EQ (image.getPixelAt (1, 1).getAlpha(), 255);
    EXPECT_EQ (image.getPixelAt (4, 4).getAlpha(), 255);
    EXPECT_EQ (image.getPixelAt (5, 1).getAlpha(), 0);   // 'b' is even: no block, no bar
    EXPECT_EQ (image.getPixelAt (9, 1).getAlpha(), 255); // 'c'
}

TEST (Makeicons, NoiseTextsDrawGreySquaresAndAFaintPath)
{
    // Up to 16 characters the cells stay 3 wide at size 14: a 4 x 4 grid.
    for (const juce::String text : { "Noise", "NOISE", "Pink noise" })
    {
        SCOPED_TRACE (text);
        const auto image = icon (text, 14);
        for (int j = 0; j < 16; ++j)
        {
            const auto px = image.getPixelAt (1 + 3 * (j % 4), 1 + 3 * (j / 4));
            const bool odd = text[j % text.length()] % 2 != 0;
            if (j % 3 != 0)
            {
                EXPECT_EQ (px.getAlpha(), 255) << j;   // grey square, the faint path over it
                EXPECT_TRUE (velloro::test::near (px, juce::Colour (0xff999999), 40)) << j << " " << px.toString();
            }
            else
            {
                EXPECT_EQ (px.getAlpha(), odd ? 36 : 0) << j;
            }
        }
    }
}

TEST (Makeicons, TheSameTextGivesTheSameIconAndAnEmptyTextNone)
{
    for (const juce::String text : { "pad", "Bass", "World Percussion", "Noise", "FX" })
    {
        SCOPED_TRACE (text);
        const auto first = icon (text, 16);
        EXPECT_TRUE (samePixels (first, icon (text, 16)));
        EXPECT_GT (paintedPixels (first), 0);
    }

    EXPECT_FALSE (samePixels (icon ("Bass", 16), icon ("Keys", 16)));
    EXPECT_EQ (paintedPixels (icon ({}, 16)), 0);
    EXPECT_EQ (paintedPixels (icon ("pad", 2)), 0);   // no room for a cell
}

TEST (Makeicons, PathColourStandsOutAgainstTheBackground)
{
    for (const auto background : { juce::Colour (0xff1a1a1e), juce::Colours::white, juce::Colours::black })
    {
        // "ab": 'a' at j = 0 is a path block; with two characters the bars are drawn too,
        // so probe inside the block beyond the bar.
        const auto image = icon ("ab", 14, background);
        const auto px = image.getPixelAt (3, 1);
        ASSERT_EQ (px.getAlpha(), 255);
        const auto luma = [] (juce::Colour c) { return 0.299f * c.getFloatRed() + 0.587f * c.getFloatGreen() + 0.114f * c.getFloatBlue(); };
        EXPECT_GE (std::abs (luma (px) - luma (background)), 0.39f) << background.toString() << " " << px.toString();
    }
}

TEST (Makeicons, WorldTypesAddTheQuarterTurnAndFlip)
{
    // "World" at 14: cells of 3; W and o are odd. Without the transform the cell at
    // j = 1 would cover (5, 1); the quarter-turned copy and the flip put blocks at the
    // places probed here instead.
    const auto image = icon ("World", 14);
    for (const auto filled : { juce::Point<int> (1, 1), { 2, 9 }, { 5, 7 } })
        EXPECT_EQ (image.getPixelAt (filled.x, filled.y).getAlpha(), 255) << filled.toString();
    for (const auto empty : { juce::Point<int> (5, 1), { 5, 8 } })
        EXPECT_EQ (image.getPixelAt (empty.x, empty.y).getAlpha(), 0) << empty.toString();
}
