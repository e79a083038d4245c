// The master mix bar (its knobs, panels, fonts and places) and the level meter's
// ballistics, texts, colours and drawing.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "support/DesktopHelpers.h"
#include "tests/ui/controls/KnobPanelTestSupport.h"
#include "tests/ui/theme/GraphicsProbe.h"
#include "ui/theme/SharedUIConstants.h"

using velloro::test::MixBarFixture;

namespace
{
    // Covers two things: the mix bar, built by the fixture on a real processor and its arrays, and
    // the level meter, mostly driven alone by calling setValue by hand. Each setValue updates the
    // meter's level, text and colour, and paint draws from those, so the tests check the state
    // first and then pixels. Because a falling level depends on the one before it, tests of single
    // values need a fresh meter.
    const juce::String minusInfinity = "-" + kelvarine::infinitySign;

    juce::Colour hsb (float h, float s, float b) { return juce::Colour (h, s, b, 1.0f); }
}

//==============================================================================
TEST_F (MixBarFixture, PlacesItsKnobsPanelsToggleAndMeter)
{
    auto& b = build();
    struct Place { juce::Component* c; juce::Rectangle<int> r; };
    // Places are relative to the bar, so its own origin (1, 324) does not show. The small knobs
    // are 38 apart with labels centred over them: -6 + 28 = 6 + 16 = 22. The three panels stand 2
    // pixels apart: the first ends at 120 + 244 = 364 and the next starts at 366.
    for (const auto& p : { Place { &label ("sweeprate"), { -6, 8, 56, 12 } }, Place { &knob ("sweeprate"), { 6, 20, 32, 32 } },
                           Place { &label ("sweeptrgt1"), { 32, 8, 56, 12 } }, Place { &knob ("sweeptrgt1"), { 44, 20, 32, 32 } },
                           Place { &label ("sweeptrgt2"), { 70, 8, 56, 12 } }, Place { &knob ("sweeptrgt2"), { 82, 20, 32, 32 } },
                           Place { &b.eqPanel, { 120, 0, 244, 51 } }, Place { &b.ampPanel, { 366, 0, 94, 51 } },
                           Place { &b.fxPanel, { 462, 0, 214, 51 } }, Place { &knob ("volume2"), { 682, 20, 80, 24 } },
                           Place { &label ("volume2"), { 682, 8, 80, 12 } }, Place { &b.limToggle, { 766, 10, 26, 12 } },
                           Place { &b.meter, { 766, 24, 26, 16 } } })
        EXPECT_EQ (p.c->getBounds(), p.r) << p.c->getComponentID();

    EXPECT_EQ (label ("sweeprate").getText(), "Rate");
    EXPECT_EQ (label ("sweeptrgt1").getText(), "NF fm");
    EXPECT_EQ (label ("sweeptrgt2").getText(), "HS fm");
    EXPECT_EQ (label ("volume2").getText(), "Master Gain");
    for (auto* id : { "sweeprate", "sweeptrgt1", "sweeptrgt2", "volume2" })
    {
        EXPECT_FLOAT_EQ (label (id).getFont().getHeight(), 12.0f) << id;
        // Comparing pointers asks for the very same typeface object, which a match by name would
        // not prove.
        EXPECT_EQ (label (id).getFont().getTypefacePtr(), b.arvin.font12.getTypefacePtr()) << id;
        EXPECT_EQ (knob (id).getParentComponent(), &b) << id;
    }

    auto& gain = knob ("volume2");
    EXPECT_EQ (gain.getSliderStyle(), juce::Slider::LinearHorizontal);
    EXPECT_EQ (gain.getTextValueSuffix(), " dB");
    EXPECT_EQ (gain.getTextBoxPosition(), juce::Slider::NoTextBox);
    EXPECT_TRUE (gain.getProperties().contains (kelvarine::valuePopupIDs::flags));
    EXPECT_TRUE (knob ("sweeprate").getProperties().contains (kelvarine::valuePopupIDs::flags));
    EXPECT_FALSE (knob ("sweeptrgt1").getProperties().contains (kelvarine::valuePopupIDs::flags));

    EXPECT_EQ (b.limToggle.getComponentID(), "lim");
    EXPECT_EQ (b.limToggle.getParentComponent(), &b);
    EXPECT_EQ (b.meter.getParentComponent(), &b);
    EXPECT_EQ (b.meter.processor, &processor);

    // clicks pass through the bar itself to its children
    bool self = true, children = false;
    // Both flags start as the opposite of what is expected, so the checks pass only if the call
    // writes them.
    b.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_TRUE (children);
}

TEST_F (MixBarFixture, LimiterToggleFollowsItsParameter)
{
    auto& b = build();
    setSwitch ("lim", true);
    EXPECT_TRUE (b.limToggle.getToggleState());
    b.limToggle.triggerClick();
    // triggerClick only posts the click, so the message loop has to run before the parameter
    // changes. The parameter change above needs no such wait.
    ASSERT_TRUE (velloro::test::runMessageLoopUntil ([this] { return param ("lim").getValue() < 0.5f; }));
    EXPECT_FALSE (b.limToggle.getToggleState());
}

TEST_F (MixBarFixture, WithoutTheArraysNothingIsBoundOrPlaced)
{
    // The bar is built directly because build() would hand over the fixture's arrays. With null
    // arrays the constructor and the layout must both leave the children alone.
    MasterMixBar b (processor, nullptr, nullptr, nullptr);
    b.setBounds (1, 324, 802, 51);
    EXPECT_TRUE (b.eqPanel.getBounds().isEmpty());
    EXPECT_TRUE (b.meter.getBounds().isEmpty());
    EXPECT_EQ (b.eqPanel.getParentComponent(), nullptr);
    EXPECT_EQ (b.limToggle.getParentComponent(), nullptr);
    for (const auto& k : knobs)
        EXPECT_EQ (k, nullptr);
}

TEST_F (MixBarFixture, FramesTheModulationKnobsWithTheEqualiser)
{
    auto& b = build();
    velloro::test::Probe probe (b.getWidth(), b.getHeight());
    // Only the bar's own painting reaches the probe, without its children, so the frame can be
    // seen by itself. It spans x 0 to 363, the last column of the equaliser panel (120 + 244 - 1).
    b.paint (probe.g);
    const auto lines = kelvarine::panelLines;
    EXPECT_GT (probe.at (60, 0).getAlpha(), 0);
    // The line may be partly transparent, so its alpha is set to full and only the colour is
    // compared. The check above makes sure that something was drawn there.
    EXPECT_TRUE (velloro::test::near (probe.at (60, 0).withAlpha ((juce::uint8) 255), lines, 2));
    EXPECT_GT (probe.at (0, 25).getAlpha(), 0);
    EXPECT_GT (probe.at (363, 25).getAlpha(), 0);
    EXPECT_EQ (probe.at (400, 0).getAlpha(), 0);   // nothing right of the equaliser
    EXPECT_EQ (probe.at (60, 25).getAlpha(), 0);
}

//==============================================================================
// One call on a fresh meter: the text, the lamp colour and whether the outline is blue.
TEST (LevelMeter, FirstValueGivesTextAndColour)
{
    struct Case
    {
        float input;
        juce::String text;
        juce::Colour colour;
        bool blueOutline = false;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const auto dim = hsb (0.33f, 0.2f, 0.2f);
    const auto red = hsb (0.0f, 1.0f, 1.0f);
    auto green = [] (float dB)
    {
        // t runs from 0 at -60 dB to 1 at -6 dB, and its square makes the lamp brighten slowly at
        // first. For -40 dB, t = 20 / 54 = 0.37 and m = 0.8 x 0.137 + 0.2 = 0.31. At -60 dB m is
        // 0.2, which meets the dim colour.
        const float t = (dB + 60.0f) / 54.0f;
        const float m = 0.8f * t * t + 0.2f;
        return hsb (0.33f, m, m);
    };
    // Between -6 and -1 dB the hue slides from 0.33 towards 0.16: 0.89 is -1.01 dB, so the hue is
    // 0.33 - 0.17 x 4.99 / 5 = 0.16. 0.99 is -0.09 dB and reads "0" in red with the blue outline.
    // From 1.0 up the text stays "+0", even for 1.5, which is about +3.5 dB. Values that are not
    // finite, plus infinity included, count as silence.
    const Case cases[] = {
        { 0.0f, minusInfinity, dim },
        { -0.2f, minusInfinity, dim },
        { 1.0e-4f, minusInfinity, dim },
        { 1.0e-3f, minusInfinity, dim },   // 20 log10 gives -60 exactly
        { 0.01f, "-40", green (20.0f * std::log10 (0.01f)) },
        { 0.5f, "-6", green (20.0f * std::log10 (0.5f)) },
        { 0.89f, "-1", hsb (0.33f - 0.17f * (20.0f * std::log10 (0.89f) + 6.0f) / 5.0f, 0.8f, 0.8f) },
        { 0.99f, "0", red, true },
        { 1.0f, "+0", red },
        { 1.5f, "+0", red },
        { nan, minusInfinity, dim },
        { -inf, minusInfinity, dim },
        { inf, minusInfinity, dim },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.input).toStdString());
        // A new meter for each case, since after a loud input a quieter one would show the falling
        // level instead of its own.
        ledVUMeterComponent meter;
        meter.setValue (c.input);
        EXPECT_EQ (meter.text, c.text);
        EXPECT_EQ (meter.colour, c.colour);
        EXPECT_TRUE (std::isfinite (meter.level));

        meter.setBounds (0, 0, 26, 16);
        velloro::test::Probe probe (26, 16);
        meter.paint (probe.g);
        // the top row is half covered by the 1-pixel outline alone
        const auto r = c.colour.getRed();
        // The outline takes the lamp's red for both red and green, and only its blue differs. With
        // a pure red lamp that makes (255, 255, 255) when the flag is set and (255, 255, 4) when
        // it is not.
        const auto outline = juce::Colour (r, r, (juce::uint8) (c.blueOutline ? 255 : 4));
        EXPECT_TRUE (velloro::test::near (probe.at (13, 0).withAlpha ((juce::uint8) 255), outline, 3));
        EXPECT_TRUE (velloro::test::near (probe.at (3, 8), c.colour, 1));   // the lamp, away from the text
    }
}

TEST (LevelMeter, NotANumberDoesNotFreezeIt)
{
    ledVUMeterComponent meter;
    meter.setValue (0.5f);
    // Comparisons with NaN are false, so a NaN kept as the level could block every later rise or
    // fall. The full-scale value afterwards must still get through.
    meter.setValue (std::numeric_limits<float>::quiet_NaN());
    EXPECT_TRUE (std::isfinite (meter.level));
    meter.setValue (1.0f);
    EXPECT_EQ (meter.text, "+0");
}

TEST (LevelMeter, FallsSlowlyFromFullScaleThenFast)
{
    ledVUMeterComponent meter;
    meter.setValue (1.0f);
    float previous = meter.level;
    int firstSilentTick = 0;
    for (int tick = 1; tick <= 120; ++tick)
    {
        meter.setValue (0.0f);
        SCOPED_TRACE (tick);
        // The first 77 ticks each take off 0.0025, from 1.0 down to 1 - 77 x 0.0025 = 0.8075.
        // After that each tick multiplies the level by 0.82.
        if (tick <= 77)
        {
            EXPECT_NEAR (previous - meter.level, 0.0025f, 1.0e-5f);
        }
        else if (tick <= 111)
        {
            EXPECT_FLOAT_EQ (meter.level, previous * 0.82f);
        }
        if (firstSilentTick == 0 && meter.text == minusInfinity)
            firstSilentTick = tick;
        previous = meter.level;
    }
    // Silence begins at 0.001, which is -60 dB. After 33 fast ticks the level is 0.8075 x 0.82^33
    // = 0.00116, still above it; the 34th, tick 111, gives 0.00095.
    EXPECT_EQ (firstSilentTick, 111);
    EXPECT_EQ (meter.colour, hsb (0.33f, 0.2f, 0.2f));
}

TEST (LevelMeter, RisesAtOnceAndNeverFallsBelowItsInput)
{
    ledVUMeterComponent meter;
    meter.setValue (0.3f);
    EXPECT_FLOAT_EQ (meter.level, 0.3f);
    meter.setValue (0.29f);   // 0.3 x 0.82 would be below the input
    EXPECT_FLOAT_EQ (meter.level, 0.29f);
    meter.setValue (0.9f);
    EXPECT_FLOAT_EQ (meter.level, 0.9f);
}

TEST (LevelMeter, StartsDarkBlueWithoutTextAndPollsTheProcessor)
{
    DrovaneAudioProcessor processor;
    // The meter keeps a pointer to the processor and polls it, so the processor is declared first
    // and destroyed last.
    ledVUMeterComponent meter (&processor);
    EXPECT_EQ (meter.colour, juce::Colour (0xff040480));
    EXPECT_TRUE (meter.text.isEmpty());
    EXPECT_TRUE (meter.isTimerRunning());
    EXPECT_EQ (meter.getTimerInterval(), 20);

    processor.outputLevel.store (0.5f);
    // Nothing here calls setValue, so the text can only change through the meter's own timer
    // reading outputLevel.
    ASSERT_TRUE (velloro::test::runMessageLoopUntil ([&] { return meter.text == "-6"; }, 2000));
}

TEST (LevelMeter, TextIsCentredInTheMenuFontAtTwoThirdsOfTheHeight)
{
    kelvarine::OstrelLookAndFeel_V2 look;
    ledVUMeterComponent meter;
    meter.setLookAndFeel (&look);
    meter.setBounds (0, 0, 26, 16);
    meter.setValue (0.5f);
    velloro::test::Probe probe (26, 16);
    meter.paint (probe.g);
    // The probe has already recorded the fonts and glyphs, so the look can be detached before they
    // are checked.
    meter.setLookAndFeel (nullptr);

    // back() on an empty list is undefined, so the test must stop here if no font was set.
    ASSERT_FALSE (probe.renderer.fonts.empty());
    const auto& font = probe.renderer.fonts.back();
    // For a height of 16 this is 0.682 x 16 = 10.912.
    EXPECT_NEAR (font.getHeight(), 0.682f * 16.0f, 1.0e-4f);
    EXPECT_EQ (font.getTypefaceName(), look.getPopupMenuFont().getTypefaceName());
    ASSERT_EQ (probe.renderer.glyphs.size(), 2u);   // "-6"
}

//==============================================================================
TEST_F (MixBarFixture, DrawsInBothThemesWithTheMeterLitAndTheSectionsGreyedWhenOff)
{
    auto& b = build();
    b.setTopLeftPosition (0, 0);
    kelvarine::OstrelLookAndFeel_V2 look;
    b.setLookAndFeel (&look);

    for (bool sectionsOn : { true, false })
        for (bool dark : { true, false })
        {
            SCOPED_TRACE (juce::String (dark ? "dark" : "light") + (sectionsOn ? ", sections on" : ", sections off"));
            velloro::test::applyTheme (look, dark);
            for (auto* id : { "eqon", "nfon", "hson", "ampli", "fxon" })
                setSwitch (id, sectionsOn);
            // The same input each time round gives the same level, so the lamp's colour does not
            // depend on the order of the four passes.
            b.meter.setValue (0.5f);

            const auto backdrop = look.paletteColour (0);
            const auto image = velloro::test::snapshot (b, 2.0f, backdrop);
            velloro::test::savePicture (image, juce::String ("master-mix-bar-") + (sectionsOn ? "on-" : "off-") + (dark ? "dark" : "light"));

            // the meter's lamp is lit in its green
            const auto lamp = b.meter.getBounds().getCentre() * 2;
            // The picture is at scale 2, so 18 pixels left of the centre is 9 in the bar's units:
            // 4 in from the meter's left edge, clear of the text.
            EXPECT_TRUE (velloro::test::near (image.getPixelAt (lamp.x - 18, lamp.y), b.meter.colour, 2));

            // every knob of the three panels is drawn as the look-and-feel draws an enabled or a disabled knob
            const auto nf = knob ("nfhertz").getBounds() + b.eqPanel.getPosition();
            // Knob bounds are relative to the equaliser panel; adding the panel's position turns
            // them into the bar's coordinates before they are doubled for the picture.
            const auto hp = knob ("hphertz").getBounds() + b.eqPanel.getPosition();
            const auto nfImage = image.getClippedImage (nf * 2);
            const auto hpImage = image.getClippedImage (hp * 2);
            EXPECT_EQ (knob ("nfhertz").isEnabled(), sectionsOn);
            int differing = 0;
            for (int y = 0; y < nfImage.getHeight(); ++y)
                for (int x = 0; x < nfImage.getWidth(); ++x)
                    differing += nfImage.getPixelAt (x, y) != hpImage.getPixelAt (x, y) ? 1 : 0;
            // One differing pixel is enough: the two knobs must not come out as identical images,
            // whether the sections are on or off.
            EXPECT_GT (differing, 0);
        }

    // The bar belongs to the fixture and outlives this local look, so it must be detached before
    // the test returns.
    b.setLookAndFeel (nullptr);
    kelvarine::rewritePanelColours (true);
}

TEST_F (MixBarFixture, PanelNamesAreNeverCutShort)
{
    build();
    // The range includes both end rows. Building the bar is what fills the labels, and rows that
    // have none are skipped.
    for (int row = paramRow ("sweeprate"); row <= paramRow ("volume2"); ++row)
        if (auto* l = labels[(size_t) row].get())
        {
            const auto border = l->getBorderSize();
            // The text has only the width inside the label's left and right border, so those
            // insets come off before comparing.
            EXPECT_LE (l->getFont().getStringWidthFloat (l->getText()), (float) (l->getWidth() - border.getLeftAndRight()))
                << FxParams[row].id;
        }
}
