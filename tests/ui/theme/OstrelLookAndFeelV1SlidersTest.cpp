// Bar, linear and rotary sliders of the main look-and-feel, their parts and layout.
#include <gtest/gtest.h>

#include "tests/ui/theme/GraphicsProbe.h"
#include "ui/theme/Ostrel_LookAndFeel_V1.h"

using kelvarine::OstrelLookAndFeel_V1;
using velloro::test::Probe;

namespace
{
    // The four colours are far apart in at least one channel, so a sampled pixel identifies the
    // part that painted it.
    const juce::Colour track { 0xffff0000 }, background { 0xff000000 }, marker { 0xffffffff }, ring { 0xff00ff00 };

    // The slider starts as a bar with a text box on its left, and tests that need another style
    // set it themselves. It is declared after the look-and-feel and so is destroyed first.
    struct SliderFixture : ::testing::Test
    {
        SliderFixture()
        {
            slider.setLookAndFeel (&lf);
            slider.setColour (juce::Slider::trackColourId, track);
            slider.setColour (juce::Slider::backgroundColourId, background);
            slider.setColour (juce::Slider::thumbColourId, marker);
            slider.setColour (juce::Slider::rotarySliderFillColourId, ring);
        }
        ~SliderFixture() override { slider.setLookAndFeel (nullptr); }

        // The position is in pixels and is passed straight to the drawing code; the slider's value
        // is never set. Style and range go onto the slider first because the fill depends on them.
        // Drawing can also change the text box's justification, so tests read that after calling
        // this.
        velloro::test::Pixels bar (juce::Slider::SliderStyle style, double lo, double hi, int w, int h, float pos)
        {
            slider.setSliderStyle (style);
            slider.setRange (lo, hi);
            slider.setSize (w, h);
            Probe probe (w, h);
            lf.drawLinearSlider (probe.g, 0, 0, w, h, pos, 0.0f, 0.0f, style, slider);
            return probe.pixels();
        }

        // The text box is the slider's first child. If it is missing, the empty flags match
        // neither expected side, so the comparison fails without a null dereference.
        juce::Justification boxJustification()
        {
            auto* box = dynamic_cast<juce::Label*> (slider.getChildComponent (0));
            return box != nullptr ? box->getJustificationType() : juce::Justification (0);
        }

        OstrelLookAndFeel_V1 lf;
        juce::Slider slider { juce::Slider::LinearBar, juce::Slider::TextBoxLeft };
    };

    // The tolerance lets slight shading through, which an exact comparison would reject.
    bool isTrack (juce::Colour c) { return velloro::test::near (c, track); }
    bool isBackground (juce::Colour c) { return velloro::test::near (c, background); }
}

TEST_F (SliderFixture, BarFillsToValueAndMovesItsTextAway)
{
    auto half = bar (juce::Slider::LinearBar, 0, 1, 100, 20, 50.0f);
    EXPECT_TRUE (isTrack (half.at (10, 10)));
    EXPECT_TRUE (isTrack (half.at (46, 10)));
    EXPECT_TRUE (velloro::test::near (half.at (50, 10), marker));   // marker at the fill's end
    EXPECT_TRUE (isBackground (half.at (60, 10)));
    // With the marker at 50 the text is on the right; once it reaches 70, in the right half, the
    // text changes to the left.
    EXPECT_EQ (boxJustification(), juce::Justification (juce::Justification::centredRight));

    auto right = bar (juce::Slider::LinearBar, 0, 1, 100, 20, 70.0f);
    EXPECT_TRUE (isTrack (right.at (60, 10)));
    EXPECT_EQ (boxJustification(), juce::Justification (juce::Justification::centredLeft));
}

TEST_F (SliderFixture, BarAcrossZeroFillsFromTheCentre)
{
    struct Case { double lo, hi; float pos; std::vector<int> filled, empty; };
    // The middle of the bar is x = 50. For -1 to 1 with the position at 75, the fill runs from 50
    // to 75, so 45 is empty and 55 is filled. A range of -20 to 20 also crosses zero but fills
    // from the left edge, so 10 is filled. The sample points keep clear of the marker.
    const Case cases[] = {
        { -1, 1, 75.0f, { 55, 65 }, { 20, 45, 85 } },   // right of centre
        { -1, 1, 25.0f, { 30, 45 }, { 15, 60 } },       // left of centre
        { -20, 20, 75.0f, { 10, 40, 65 }, { 85 } },     // wide range: from the left
        { 0, 1, 75.0f, { 10, 40, 65 }, { 85 } },
    };
    // Each case sets style, range and size again, so none depends on the one before.
    for (const auto& c : cases)
    {
        auto p = bar (juce::Slider::LinearBar, c.lo, c.hi, 100, 20, c.pos);
        for (int x : c.filled)
            EXPECT_TRUE (isTrack (p.at (x, 10))) << c.lo << ".." << c.hi << " x " << x;
        for (int x : c.empty)
            EXPECT_TRUE (isBackground (p.at (x, 10))) << c.lo << ".." << c.hi << " x " << x;
    }
}

TEST_F (SliderFixture, VerticalBarFillsFromBottomToValue)
{
    slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 20, 16);
    // Read after the text box style is set, so that any later difference comes from drawing the
    // bar.
    const auto before = boxJustification();
    // value line at y = 39: filled below it, empty above, marker just above the line
    auto p = bar (juce::Slider::LinearBarVertical, -1, 1, 20, 100, 40.0f);
    // The range crosses zero, so a fill from the middle would stop near y = 50 and leave this
    // point and the next one empty.
    EXPECT_TRUE (isTrack (p.at (10, 60)));
    EXPECT_TRUE (isTrack (p.at (10, 95)));
    EXPECT_TRUE (isBackground (p.at (10, 20)));
    EXPECT_TRUE (velloro::test::near (p.at (10, 37), marker));
    EXPECT_EQ (boxJustification(), before);   // never re-justified, never centre-filled
}

TEST_F (SliderFixture, SquareBarFillsHorizontallyWithVerticalMarker)
{
    // Equal sides settle the tie between the two directions. Both sample points are in the same
    // row, so a fill that rose from the bottom would give them one colour.
    auto p = bar (juce::Slider::LinearBar, 0, 1, 40, 40, 20.0f);
    EXPECT_TRUE (isTrack (p.at (8, 20)));
    EXPECT_TRUE (isBackground (p.at (30, 20)));
}

TEST_F (SliderFixture, DisabledBarMarkerIsGrey)
{
    slider.setEnabled (false);
    auto p = bar (juce::Slider::LinearBar, 0, 1, 100, 20, 50.0f);
    // The geometry is the same as in the enabled bar, where this pixel is in the marker colour.
    EXPECT_FALSE (velloro::test::near (p.at (50, 10), marker));
}

TEST_F (SliderFixture, LinearSliderThumbAndDisabledAlpha)
{
    slider.setSliderStyle (juce::Slider::LinearHorizontal);
    slider.setSize (100, 24);
    // A height of 8 gives half of it, 4, while a height of 24 gives 6 and not 12, so the radius
    // stops growing.
    EXPECT_EQ (lf.getSliderThumbRadius (slider), 6);
    slider.setSize (100, 8);
    EXPECT_EQ (lf.getSliderThumbRadius (slider), 4);
    slider.setSize (100, 24);

    Probe p (100, 24);
    lf.drawLinearSlider (p.g, 0, 0, 100, 24, 50.0f, 0.0f, 100.0f, juce::Slider::LinearHorizontal, slider);
    // the thumb's 2-pixel centre line in the thumb colour, its body darker
    EXPECT_TRUE (velloro::test::near (p.at (50, 12), marker, 30));
    // Three pixels from the centre is past the centre line but still within the thumb, which is
    // why the next check wants it nearly opaque.
    EXPECT_FALSE (velloro::test::near (p.at (47, 12), marker, 30));
    EXPECT_GT (p.at (47, 12).getAlpha(), 200);
    // the thumb is 8.4 wide: nothing of it 6 pixels from the centre at the top edge
    EXPECT_LT (p.at (56, 6).getBrightness(), 0.3f);
    EXPECT_FLOAT_EQ (slider.getAlpha(), 1.0f);

    slider.setEnabled (false);
    // Drawing changes the component itself: the slider's alpha becomes 0.4 while it is disabled
    // and returns to 1 at the next draw after it is enabled. The image is painted over here, which
    // does no harm because just the alpha is read from now on.
    lf.drawLinearSlider (p.g, 0, 0, 100, 24, 50.0f, 0.0f, 100.0f, juce::Slider::LinearHorizontal, slider);
    EXPECT_FLOAT_EQ (slider.getAlpha(), 0.4f);
    slider.setEnabled (true);
    lf.drawLinearSlider (p.g, 0, 0, 100, 24, 50.0f, 0.0f, 100.0f, juce::Slider::LinearHorizontal, slider);
    EXPECT_FLOAT_EQ (slider.getAlpha(), 1.0f);
}

TEST_F (SliderFixture, TwoValueSliderHasPointersButNoThumb)
{
    slider.setSliderStyle (juce::Slider::TwoValueHorizontal);
    slider.setSize (100, 24);
    Probe p (100, 24);
    // The current value is at 50 and the two range ends are at 20 and 80, so a thumb drawn by
    // mistake would show up between the pointers.
    lf.drawLinearSlider (p.g, 0, 0, 100, 24, 50.0f, 20.0f, 80.0f, juce::Slider::TwoValueHorizontal, slider);
    EXPECT_LT (p.at (50, 8).getAlpha(), 60);   // no thumb at the current value
    // The area covers x from 10 up to 90, enough for both pointers, and the wider tolerance
    // accepts their antialiased edges.
    const int pointerPixels = velloro::test::countPixels (p.image, { 10, 0, 80, 24 },
                                                          [] (juce::Colour c) { return velloro::test::near (c, marker, 40); });
    EXPECT_GT (pointerPixels, 4);
}

TEST_F (SliderFixture, RotaryKnobIsSmallUpToRadiusTwelve)
{
    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    // The ring colour appears in the larger drawing and not in the small one, so counting it tells
    // which of them was used.
    const auto ringPixels = [] (const Probe& p)
    {
        return velloro::test::countPixels (p.image, p.image.getBounds(), [] (juce::Colour c) { return velloro::test::near (c, ring, 40); });
    };

    // Sizes 28 and 29 straddle the switch. Half the size less 2 gives 12 for the first and 12.5
    // for the second, so a radius of exactly 12 still counts as small.
    struct Case { int size; bool picture; };
    for (const auto c : { Case { 20, false }, Case { 28, false }, Case { 29, true }, Case { 40, true } })
    {
        slider.setSize (c.size, c.size);
        Probe p (c.size, c.size);
        lf.drawRotarySlider (p.g, 0, 0, c.size, c.size, 0.75f, juce::MathConstants<float>::pi * 1.2f,
                             juce::MathConstants<float>::pi * 2.8f, slider);
        if (c.picture)
            EXPECT_GT (ringPixels (p), 5) << "size " << c.size;
        else
            EXPECT_EQ (ringPixels (p), 0) << "size " << c.size;
    }
}

TEST_F (SliderFixture, RotaryWithoutPictureStillDrawsRingAndPointer)
{
    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setSize (60, 60);
    Probe with (60, 60);
    lf.drawRotarySlider (with.g, 0, 0, 60, 60, 0.5f, 0.0f, 6.0f, slider);
    // The first knob has to be drawn before the picture is removed. The look-and-feel belongs to
    // this test's own fixture, so there is nothing to restore.
    lf.knobImage = {};
    Probe without (60, 60);
    lf.drawRotarySlider (without.g, 0, 0, 60, 60, 0.5f, 0.0f, 6.0f, slider);

    const auto count = [] (const Probe& p, juce::Colour c)
    {
        return velloro::test::countPixels (p.image, p.image.getBounds(), [c] (juce::Colour x) { return velloro::test::near (x, c, 40); });
    };
    EXPECT_GT (count (without, ring), 20);
    EXPECT_GT (count (without, marker), 20);
    // the picture shows on the knob's face between hub and ring
    int differing = 0;
    // Everything but the picture is the same in both drawings, so each differing pixel comes from
    // it; 100 of the 3600 is a low bar.
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x)
            differing += with.at (x, y) != without.at (x, y) ? 1 : 0;
    EXPECT_GT (differing, 100);
}

TEST_F (SliderFixture, SliderButtonsAndPopupFont)
{
    // The look-and-feel returns raw pointers that the caller owns, so they go straight into
    // unique_ptr.
    std::unique_ptr<juce::Button> inc (lf.createSliderButton (slider, true));
    std::unique_ptr<juce::Button> dec (lf.createSliderButton (slider, false));
    EXPECT_EQ (inc->getButtonText(), juce::String::fromUTF8 ("\xc2\xbb"));
    EXPECT_EQ (dec->getButtonText(), juce::String::fromUTF8 ("\xc2\xab"));
    EXPECT_EQ (inc->findColour (juce::TextButton::buttonColourId), juce::Colour (0xff323244));
    EXPECT_EQ (inc->findColour (juce::TextButton::textColourOffId), juce::Colour (0xff3b3b89));
    inc->setLookAndFeel (nullptr);
    dec->setLookAndFeel (nullptr);
    EXPECT_FLOAT_EQ (lf.getSliderPopupFont (slider).getHeight(), 14.0f);
}

TEST_F (SliderFixture, BarTextBoxUsesBarValueColour)
{
    // The fixture's slider is still a bar here, and the colour is chosen when the box is created.
    // The style therefore has to change before the second box is made.
    std::unique_ptr<juce::Label> box (lf.createSliderTextBox (slider));
    EXPECT_EQ (box->findColour (juce::Label::textColourId), juce::Colour (0xffcccbab));
    slider.setSliderStyle (juce::Slider::LinearHorizontal);
    std::unique_ptr<juce::Label> plain (lf.createSliderTextBox (slider));
    EXPECT_EQ (plain->findColour (juce::Label::textColourId), juce::Colour (0xffdddddd));
}

TEST_F (SliderFixture, LayoutLeavesTheSliderSmallerMinimums)
{
    slider.setSliderStyle (juce::Slider::LinearHorizontal);
    slider.setTextBoxStyle (juce::Slider::TextBoxLeft, false, 60, 20);
    slider.setSize (40, 20);
    auto side = lf.getSliderLayout (slider);
    // Of the 40 pixels the text box asks for 60 and gets 25, which leaves 15 for the slider.
    EXPECT_EQ (side.textBoxBounds.getWidth(), 25);
    EXPECT_EQ (side.textBoxBounds.getX(), 0);

    slider.setSliderStyle (juce::Slider::LinearVertical);
    slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 30, 18);
    slider.setSize (30, 20);
    auto below = lf.getSliderLayout (slider);
    // Of the 20 pixels the text box asks for 18 and gets 12. The slider keeps the upper 8, which
    // is also where the box starts.
    EXPECT_EQ (below.textBoxBounds.getHeight(), 12);
    EXPECT_EQ (below.textBoxBounds.getY(), 8);
}

TEST_F (SliderFixture, ValueTrackOfARangeAcrossZeroStartsMidway)
{
    slider.setSliderStyle (juce::Slider::LinearHorizontal);
    slider.setSize (100, 24);
    // Takes one pixel in the middle row for a given range. The position stays at 80 in pixels, so
    // the range alone moves the start of the track.
    const auto valueTrackAt = [this] (double lo, double hi, int x)
    {
        slider.setRange (lo, hi);
        Probe p (100, 24);
        lf.drawLinearSlider (p.g, 0, 0, 100, 24, 80.0f, 10.0f, 90.0f, juce::Slider::LinearHorizontal, slider);
        const auto c = p.at (x, 12);
        // Pure red at half saturation is about (255, 128, 128). The green window accepts that and
        // excludes both full red at 0 and white at 255.
        return c.getRed() > 200 && c.getGreen() > 90 && c.getGreen() < 170;   // the track colour at half saturation
    };
    // Across zero the track runs from 50 to 80, so 30 is outside it and 60 inside. From 0 to 1 it
    // starts at the left end and covers 30 as well.
    EXPECT_FALSE (valueTrackAt (-1, 1, 30));
    EXPECT_TRUE (valueTrackAt (-1, 1, 60));
    EXPECT_TRUE (valueTrackAt (0, 1, 30));
}
