// Readable colours: the contrast ratio and the lightness move that makes an ink
// stand out from its background while keeping its hue.
#include <gtest/gtest.h>

#include "ui/theme/ReadableColour.h"

using kelvarine::contrastRatio;
using kelvarine::withContrastAgainst;

TEST (ReadableColour, ContrastRatioFollowsTheWcagFormula)
{
    EXPECT_NEAR (contrastRatio (juce::Colours::black, juce::Colours::white), 21.0, 1e-9);
    EXPECT_NEAR (contrastRatio (juce::Colours::white, juce::Colours::black), 21.0, 1e-9);
    EXPECT_NEAR (contrastRatio (juce::Colour (0xff777777), juce::Colour (0xff777777)), 1.0, 1e-12);
    // #767676 on white is the well-known 4.54:1; alpha plays no part
    EXPECT_NEAR (contrastRatio (juce::Colour (0x80767676), juce::Colours::white), 4.54, 0.01);
}

TEST (ReadableColour, AnInkThatReadsStaysAsItIs)
{
    const juce::Colour ink (0xc042a2f2), back (0xff2a2a61);
    EXPECT_EQ (withContrastAgainst (ink, back, 3.0), ink);
}

TEST (ReadableColour, AFaintInkMovesToTheNearestReadableLightnessKeepingItsHue)
{
    struct Case { juce::uint32 ink, back; double ratio; bool lighter; };
    const Case cases[] = {
        { 0xffc3c3ee, 0xff8e89b6, 3.0, true },    // lavender on lavender: white is nearer than black
        { 0xbb8a0e0e, 0xff222223, 3.0, true },    // deep red on a dark badge
        { 0xff9999aa, 0xffd0d0d0, 4.5, false },   // grey-blue on light grey goes darker
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::Colour (c.ink).toDisplayString (true).toStdString());
        const juce::Colour ink (c.ink), back (c.back);
        ASSERT_LT (contrastRatio (ink, back), c.ratio);
        const auto made = withContrastAgainst (ink, back, c.ratio);
        EXPECT_GE (contrastRatio (made, back), c.ratio);
        EXPECT_EQ (made.getAlpha(), ink.getAlpha());
        EXPECT_NEAR (made.getHue(), ink.getHue(), 0.01f);
        EXPECT_NEAR (made.getSaturationHSL(), ink.getSaturationHSL(), 0.03f);
        EXPECT_EQ (made.getLightness() > ink.getLightness(), c.lighter);
        // no further than needed: a little less of the move does not read
        const float back1 = made.getLightness() + (c.lighter ? -0.01f : 0.01f);
        EXPECT_LT (contrastRatio (made.withLightness (back1), back), c.ratio);
    }
}

TEST (ReadableColour, AnUnreachableRatioGivesTheBestEnd)
{
    // Nothing stands out from mid grey by 10:1; black comes closer than white.
    const juce::Colour back (0xff808080);
    const auto made = withContrastAgainst (juce::Colour (0xff707070), back, 10.0);
    EXPECT_EQ (made, juce::Colours::black);
}
