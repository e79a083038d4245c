// The application look: vector knobs with their bipolar arc, menu items, text
// boxes, button texts and the theme flag.
#include <gtest/gtest.h>

#include "tests/ui/theme/GraphicsProbe.h"
#include "ui/theme/Ostrel_LookAndFeel_V2.h"

using kelvarine::OstrelLookAndFeel_V2;
using velloro::test::Probe;

namespace
{
    // Paints knobs, menu rows and button texts off-screen and judges them by their pixels and
    // glyphs. The knob tests share KnobFixture, which gives its slider strongly different colours
    // for track, arc, pointer and background, so that a pixel's colour tells which part was
    // painted. Its paint method returns the pixels for a size and position, and ringAt, count and
    // countHue then read them. The remaining tests need no knob and build their own look-and-feel.
    const juce::Colour trackColour { 0xff0000ff }, arcColour { 0xff00ff00 };
    // Angles are in radians, clockwise from the top. Travel runs from the lower left (225 degrees)
    // over the top (2 pi) to the lower right (495, that is 135 degrees), so a proportion of 0.5
    // points straight up.
    constexpr float startAngle = juce::MathConstants<float>::pi * 1.25f;
    constexpr float endAngle = juce::MathConstants<float>::pi * 2.75f;

    struct KnobFixture : ::testing::Test
    {
        KnobFixture()
        {
            knob.setLookAndFeel (&lf);
            knob.setColour (juce::Slider::rotarySliderOutlineColourId, trackColour);
            knob.setColour (juce::Slider::rotarySliderFillColourId, arcColour);
            knob.setColour (juce::Slider::thumbColourId, juce::Colours::orange);
            knob.setColour (juce::Slider::backgroundColourId, juce::Colours::black);
            knob.setRange (0.0, 1.0);
        }
        ~KnobFixture() override { knob.setLookAndFeel (nullptr); }

        // The position drawn is the proportion passed in; the slider's own value is never set. The
        // range, ID and enabled state do come from the slider, so tests change those before
        // calling this.
        velloro::test::Pixels paint (int size, float proportion)
        {
            knob.setSize (size, size);
            Probe p (size, size);
            lf.drawRotarySlider (p.g, 0, 0, size, size, proportion, startAngle, endAngle, knob);
            return p.pixels();
        }

        // The ring pixel at an angle (clockwise from the top), 95 % out on the radius.
        static juce::Colour ringAt (const velloro::test::Pixels& p, int size, float angle)
        {
            // The radius stays 2 pixels inside the half size. For size 80 and angle 1.6 pi, r is
            // 38 and c is 40, which gives pixel (5, 28), on the upper left of the ring. The cosine
            // is subtracted because y grows downwards.
            const float r = (float) size * 0.5f - 2.0f, c = (float) size * 0.5f;
            return p.at ((int) (c + 0.95f * r * std::sin (angle)), (int) (c - 0.95f * r * std::cos (angle)));
        }

        // Declared before the slider, so it is built first and destroyed last; the slider holds a
        // pointer to it.
        OstrelLookAndFeel_V2 lf;
        juce::Slider knob { juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox };
    };

    // Compares the colour as it is, alpha included, so partly covered edge pixels mostly drop out.
    int count (const velloro::test::Pixels& p, juce::Colour c, int tolerance = 40)
    {
        return velloro::test::countPixels (p.image, p.image.getBounds(), [&] (juce::Colour x) { return velloro::test::near (x, c, tolerance); });
    }

    // Pixels of that colour at any coverage (thin rings are never fully covered).
    int countHue (const velloro::test::Pixels& p, juce::Colour c)
    {
        return velloro::test::countPixels (p.image, p.image.getBounds(), [&] (juce::Colour x)
        {
            // Very faint pixels are skipped because too little of their colour survives in 8 bits
            // to tell the hue. For the others alpha is set to full, so that only the hue is
            // compared.
            return x.getAlpha() > 40 && velloro::test::near (x.withAlpha ((juce::uint8) 0xff), c, 50);
        });
    }
}

TEST_F (KnobFixture, SmallUpToRadiusEightThenVector)
{
    const auto small = paint (20, 0.7f);   // r = 8
    const auto vector = paint (21, 0.7f);  // r = 8.5
    EXPECT_EQ (countHue (small, trackColour), 0);
    EXPECT_EQ (countHue (small, arcColour), 0);
    // the vector knob's pie shows around its shadowed pointer, and its hub is the
    // background colour; the small knob has neither
    EXPECT_GT (countHue (vector, trackColour) + countHue (vector, arcColour), 3);
    // Pixel (10, 10) is at the centre in both sizes.
    EXPECT_TRUE (velloro::test::near (vector.at (10, 10), juce::Colours::black, 20));
    EXPECT_FALSE (velloro::test::near (small.at (10, 10), juce::Colours::black, 20));
}

TEST_F (KnobFixture, ArcStartsAtTheTopForBipolarKnobs)
{
    // value at 75 %: the pointer is right of the top; 1.6 pi lies between the
    // start of travel and the top, so only an arc from the start covers it
    struct Case { const char* id; double lo, hi; bool fromTop; };
    // The first four IDs show that the match ignores case and may lie anywhere in the ID. The
    // fifth has neither text but a range that crosses zero. The last three are ordinary knobs, one
    // of them with an empty ID.
    const Case cases[] = {
        { "ps1", 0, 1, true },  { "PE1", 0, 1, true },   { "xps1y", 0, 1, true }, { "Pe1Sus", 0, 1, true },
        { "oscfix", -0.005, 0.005, true }, { "hr1", 0, 1, false }, { "", 0, 1, false }, { "hr1", 10, 5000, false },
    };
    for (const auto& c : cases)
    {
        knob.setComponentID (c.id);
        knob.setRange (c.lo, c.hi);
        EXPECT_EQ (OstrelLookAndFeel_V2::drawsBipolarArc (knob), c.fromTop) << c.id;
        // At 0.75 the pointer is at 1.25 pi + 0.75 * 1.5 pi = 2.375 pi. The sample at 2.2 pi
        // therefore lies between the top and the pointer, where both kinds of arc pass.
        const auto p = paint (80, 0.75f);
        const auto beforeTop = ringAt (p, 80, juce::MathConstants<float>::pi * 1.6f);
        const auto afterTop = ringAt (p, 80, juce::MathConstants<float>::pi * 2.2f);
        EXPECT_TRUE (velloro::test::near (afterTop, arcColour, 40)) << c.id;
        // Arc and track are both checked, so a ring missing at this place fails as well.
        EXPECT_EQ (velloro::test::near (beforeTop, arcColour, 40), ! c.fromTop) << c.id;
        EXPECT_EQ (velloro::test::near (beforeTop, trackColour, 40), c.fromTop) << c.id;
    }
}

TEST_F (KnobFixture, BipolarKnobAtTheTopHasNoArc)
{
    knob.setComponentID ("ps1");
    const auto p = paint (80, 0.5f);
    // At 0.5 the pointer is at the top, where the arc begins, so its length is zero. The track
    // count below shows that the ring itself was drawn.
    EXPECT_EQ (count (p, arcColour), 0);
    EXPECT_GT (count (p, trackColour), 50);
}

TEST_F (KnobFixture, DisabledKnobIsGreyWithoutShadow)
{
    const auto enabled = paint (60, 0.5f);   // pointer straight up
    knob.setEnabled (false);
    const auto disabled = paint (60, 0.5f);

    EXPECT_GT (count (disabled, trackColour), 50);   // the track keeps its colour
    // This knob has no ID, so when enabled its arc would run from the start of travel to the top.
    // No arc colour at all means that it was replaced, not that the arc was empty.
    EXPECT_EQ (count (disabled, arcColour), 0);
    EXPECT_EQ (count (disabled, juce::Colours::orange, 60), 0);
    EXPECT_GT (count (disabled, juce::Colour (0x80808080), 12), 20);
    // above the arrow's tip, outside the ring: the shadow darkens it only when enabled
    EXPECT_GT (enabled.at (30, 0).getAlpha(), 10);
    EXPECT_EQ (disabled.at (30, 0).getAlpha(), 0);
}

TEST (OstrelLookAndFeelV2Menu, ItemFontFillsTheRowAndShortcutIsHidden)
{
    OstrelLookAndFeel_V2 lf;
    Probe p (200, 21);
    lf.drawPopupMenuItem (p.g, { 0, 0, 200, 21 }, false, true, false, false, false, "Item", "Ctrl+Z", nullptr, nullptr);
    // Stops the test here if nothing was drawn, since the loop below would pass without a single
    // glyph.
    ASSERT_EQ (p.renderer.glyphs.size(), 4u);   // "Item" only
    for (const auto& glyph : p.renderer.glyphs)
        EXPECT_NEAR (glyph.fontHeight, 20.0f, 1e-4f);
}

TEST (OstrelLookAndFeelV2Menu, InactiveHighlightedItemIsNotHighlighted)
{
    OstrelLookAndFeel_V2 lf;
    const auto highlight = lf.findColour (juce::PopupMenu::highlightedBackgroundColourId);
    Probe active (120, 20), inactive (120, 20);
    // The flags are separator, active, highlighted, ticked and submenu, in that order. The two
    // calls differ only in the active one, and the pixel compared lies to the right of the short
    // text.
    lf.drawPopupMenuItem (active.g, { 0, 0, 120, 20 }, false, true, true, false, false, "Go", {}, nullptr, nullptr);
    lf.drawPopupMenuItem (inactive.g, { 0, 0, 120, 20 }, false, false, true, false, false, "Go", {}, nullptr, nullptr);
    EXPECT_EQ (active.at (100, 10), highlight);
    EXPECT_NE (inactive.at (100, 10), highlight);

    Probe sep (120, 10);
    lf.drawPopupMenuItem (sep.g, { 0, 0, 120, 10 }, true, true, false, false, false, {}, {}, nullptr, nullptr);
    EXPECT_GT (sep.at (60, 4).getAlpha(), 0);
    EXPECT_EQ (sep.at (60, 2).getAlpha(), 0);
}

TEST (OstrelLookAndFeelV2TextBox, ArvinFourteenWithTranslucentText)
{
    OstrelLookAndFeel_V2 lf;
    juce::Slider slider;
    // The caller owns the label that createSliderTextBox returns, hence the unique_ptr.
    std::unique_ptr<juce::Label> box (lf.createSliderTextBox (slider));
    EXPECT_FLOAT_EQ (box->getFont().getHeight(), 14.0f);
    // Compares pointers: the box must use the very typeface object the look-and-feel holds, not
    // one of the same name.
    EXPECT_EQ (box->getFont().getTypefacePtr().get(), lf.sansSerifTypeface.get());
    EXPECT_EQ (box->findColour (juce::Label::textColourId), juce::Colour (0xffdddddd).withAlpha ((juce::uint8) 0xb0));
}

TEST (OstrelLookAndFeelV2Button, HighlightBrightensTheText)
{
    OstrelLookAndFeel_V2 lf;
    // Upright stems give pixels that are almost fully covered, which the colour reading below
    // relies on.
    juce::TextButton button ("IIII");
    button.setLookAndFeel (&lf);
    button.setColour (juce::TextButton::textColourOffId, juce::Colour (0xff404040));
    button.setSize (80, 40);
    const auto brightest = [&] (bool highlighted)
    {
        Probe p (80, 40);
        lf.drawButtonText (p.g, button, highlighted, false);
        // the colour of the best-covered pixel of the text
        juce::Colour best;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 80; ++x)
                if (p.at (x, y).getAlpha() > best.getAlpha())
                    best = p.at (x, y);
        // With low coverage the red read back would be too coarse for the tolerance of 2.
        EXPECT_GT (best.getAlpha(), 0xc0);
        return (int) best.getRed();
    };
    EXPECT_NEAR (brightest (false), 0x40, 2);
    // The factor is 1 / 1.9, as in Colour::brighter (0.9f): 255 - 191 * 0.526 gives 154, up from
    // 64.
    EXPECT_NEAR (brightest (true), (int) (255.0f - (255.0f - 64.0f) * 0.5263158f), 2);
    button.setLookAndFeel (nullptr);
}

TEST (OstrelLookAndFeelV2Theme, OtherLooksCountAsDark)
{
    OstrelLookAndFeel_V2 v2;
    EXPECT_TRUE (v2.dark);
    EXPECT_TRUE (OstrelLookAndFeel_V2::isDarkTheme (v2));
    v2.dark = false;
    EXPECT_FALSE (OstrelLookAndFeel_V2::isDarkTheme (v2));

    kelvarine::OstrelLookAndFeel_V1 v1;
    juce::LookAndFeel_V4 framework;
    // Neither of these classes has the flag, so the answer falls back to dark.
    EXPECT_TRUE (OstrelLookAndFeel_V2::isDarkTheme (v1));
    EXPECT_TRUE (OstrelLookAndFeel_V2::isDarkTheme (framework));
}
