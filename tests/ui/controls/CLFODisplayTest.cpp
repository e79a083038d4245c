// The LFO strip: the engine LFO's output per waveform, its slope limit, the parameters
// it follows and what it draws.
#include <gtest/gtest.h>

#include "engine/PluginProcessor.h"
#include "support/DesktopHelpers.h"
#include "tests/ui/theme/GraphicsProbe.h"
#include "ui/controls/CLFODisplay.h"

using kelvarine::CLFODisplay;

namespace
{
    // Binds a display to a real processor, so tests move parameters and read back the samples the
    // display computed. The processor is declared first and therefore outlives the display that
    // follows its parameters.
    struct LfoDisplayFixture : ::testing::Test
    {
        LfoDisplayFixture()
        {
            display.setSize (132, 28);
            display.attachToParameters (processor.apvts);
        }

        void setPlain (const char* id, float plain)
        {
            auto* p = processor.apvts.getParameter (id);
            p->setValueNotifyingHost (p->convertTo0to1 (plain));
        }
        // The parameter counts in steps of 0.25, so index 3 is the plain value 0.75 and index 8 is
        // 2.0.
        void setWaveform (int index) { setPlain ("lfowave", 0.25f * (float) index); }
        void setSlope (float slope) { setPlain ("lfoslewrate", slope); }

        // Largest change between neighbouring samples from `from` on.
        static float largestStep (const std::vector<float>& s, size_t from = 0)
        {
            // Fewer than two samples from `from` on give 0. Starting at 128 leaves out the first
            // cycle, where the limiter is still settling.
            float d = 0.0f;
            for (size_t i = from + 1; i < s.size(); ++i)
                d = std::max (d, std::abs (s[i] - s[i - 1]));
            return d;
        }

        // The display's rate on its 132-unit strip: 4 samples per column, a cycle per 32 columns.
        static constexpr float sampleRate = 528.0f, rate = 4.125f;
        // The largest change the limiter allows from one sample to the next; a higher slope means
        // a smaller step. Slope 0 gives 4.125 / (0.01 * 528) = 0.781, slope 1 gives 4.125 / (0.196
        // * 528), about 0.04.
        static float slewStep (float slope) { return rate / ((0.186f * slope + 0.01f) * sampleRate); }

        DrovaneAudioProcessor processor;
        CLFODisplay display;
    };
}

TEST_F (LfoDisplayFixture, EachWaveformRepeatsEvery128SamplesWithinItsSlope)
{
    struct Case
    {
        // `slewed` marks the shapes held to the slope limit, `periodic` those that repeat and can
        // be compared cycle by cycle.
        int index;
        const char* name;
        bool slewed, periodic;
    };
    const Case cases[] = { { 1, "sinus", false, true },    { 2, "triangle", false, true },  { 3, "square", true, true },
                           { 4, "random", true, false },   { 5, "fractosc", true, false },  { 6, "staircase", true, true },
                           { 7, "stairdown", true, true }, { 8, "stairup", true, true } };

    for (float slope : { 0.0f, 0.5f, 1.0f })
    {
        setSlope (slope);
        for (const auto& c : cases)
        {
            // The same checks run for 24 combinations, so a failure has to name its own.
            SCOPED_TRACE (juce::String (c.name) + " at slope " + juce::String (slope));
            setWaveform (c.index);
            ASSERT_EQ (display.getWaveform(), c.index);
            EXPECT_TRUE (display.isLfoOn());

            const auto& s = display.getSamples();
            // Four samples for each of the 132 columns and four more, 532 in all.
            ASSERT_EQ (s.size(), (size_t) (132 * 4 + 4));
            for (float v : s)
            {
                ASSERT_TRUE (v >= -1.0f && v <= 1.0f) << v;
            }

            if (c.periodic)
            {
                // Table shapes repeat exactly; the limited ones once the limiter has caught up.
                const size_t from = c.slewed ? 128 : 0;
                // One cycle is 528 / 4.125 = 128 samples. The last pair compared is 403 and 531,
                // the end of the buffer.
                for (size_t i = from; i + 128 < s.size(); ++i)
                {
                    // A tolerance of 0 asks for exact equality from the unlimited shapes; the
                    // limited ones may differ by rounding.
                    ASSERT_NEAR (s[i + 128], s[i], c.slewed ? 1e-5f : 0.0f) << "sample " << i;
                }
            }

            if (c.slewed)
            {
                // The small factor allows for float rounding in the difference.
                EXPECT_LE (largestStep (s), slewStep (slope) * 1.0001f);
            }
        }
    }
}

TEST_F (LfoDisplayFixture, SlopeSetsTheLargestStepOfTheSquare)
{
    setWaveform (3);
    for (float slope : { 0.0f, 0.25f, 0.5f, 1.0f })
    {
        setSlope (slope);
        EXPECT_FLOAT_EQ (display.getSlew(), slope);
        // The square jumps by 2 and the limit is below that, so the ramps run at the limit.
        EXPECT_NEAR (largestStep (display.getSamples(), 128), slewStep (slope), 1e-5f) << slope;
    }
}

TEST_F (LfoDisplayFixture, SineAndTriangleAreTheEngineLfoUnlimited)
{
    setSlope (1.0f);
    for (int index : { 1, 2 })
    {
        setWaveform (index);
        // A second LFO set up with the display's rates serves as the reference. It is restarted
        // before its first tick, so both sequences begin at the same place.
        LFO lfo (44100.0f);
        lfo.prepare (sampleRate);
        lfo.setWaveformCtrl (index);
        lfo.setRate (rate);
        lfo.restart();
        // A tick moves the LFO on, so it is called once per sample and in order. The values must
        // be equal to the last bit, which any limiting would spoil.
        for (float v : display.getSamples())
            ASSERT_EQ (v, lfo.tick());
    }

    // The sine moves faster than the slowest slope allows and is still drawn as it is.
    setWaveform (1);
    // A full-scale sine over 128 samples moves by up to 2 * pi / 128 = 0.049, while 1.2 times the
    // limit is 0.048.
    EXPECT_GT (largestStep (display.getSamples()), slewStep (1.0f) * 1.2f);
}

TEST_F (LfoDisplayFixture, RandomIsSlopeLimited)
{
    setSlope (1.0f);
    setWaveform (4);
    ASSERT_LE (largestStep (display.getSamples()), slewStep (1.0f) * 1.0001f);

    // The random walk alone moves faster than that, so the limit is what holds it.
    LFO raw (44100.0f);
    raw.prepare (sampleRate);
    raw.setWaveformCtrl (4);
    raw.setRate (rate);
    // About 156 cycles, many more than the display holds, to give the walk enough chances of a
    // large step.
    std::vector<float> free (20000);
    for (auto& v : free)
        v = raw.tick();
    EXPECT_GT (largestStep (free), slewStep (1.0f) * 1.2f);
}

TEST_F (LfoDisplayFixture, WaveformOffDrawsOnlyFrameAndCentreLine)
{
    kelvarine::OstrelLookAndFeel_V2 look;
    display.setLookAndFeel (&look);

    // Counts what is drawn apart from the frame and the centre line: the outermost pixels on all
    // four sides and row 14 are left out.
    auto curvePixels = [this]
    {
        const auto image = velloro::test::snapshot (display);
        int n = 0;
        for (int y = 1; y < 27; ++y)
            if (y != 14)
                n += velloro::test::countPixels (image, { 1, y, 130, 1 }, [] (juce::Colour c) { return c.getAlpha() > 0; });
        return n;
    };

    setWaveform (1);
    EXPECT_GT (curvePixels(), 40);

    setWaveform (0);
    EXPECT_FALSE (display.isLfoOn());
    EXPECT_EQ (curvePixels(), 0);

    // The centre line stays, brightest in the middle.
    const auto image = velloro::test::snapshot (display);
    EXPECT_GT (image.getPixelAt (66, 14).getAlpha(), 200);
    EXPECT_LT (image.getPixelAt (2, 14).getAlpha(), 20);

    // The look is local and is destroyed before the display, which must let go of it first.
    display.setLookAndFeel (nullptr);
}

TEST_F (LfoDisplayFixture, NoWidthKeepsTheBuffer)
{
    setWaveform (3);
    // A copy, so it keeps the old samples whatever the display does next.
    const auto before = display.getSamples();
    display.setSize (0, 28);
    // Without a width there is nothing to compute. The sine would differ from the square, so equal
    // samples show that the buffer was left alone.
    setWaveform (1);
    EXPECT_EQ (display.getSamples(), before);

    // A width brings the computation back: 64 * 4 + 4 = 260 samples.
    display.setSize (64, 28);
    EXPECT_EQ (display.getSamples().size(), (size_t) (64 * 4 + 4));
}

TEST_F (LfoDisplayFixture, DrawsEveryShapeInBothThemes)
{
    kelvarine::OstrelLookAndFeel_V2 look;
    display.setLookAndFeel (&look);
    setSlope (0.3f);

    juce::Colour frameColour[2];
    for (bool dark : { true, false })
    {
        velloro::test::applyTheme (look, dark);
        // Read after the theme is applied, so the backdrop belongs to the theme being drawn.
        const auto backdrop = look.paletteColour (0);
        constexpr int scale = 3;
        // Nine strips, one below the other, at three times the size: 396 by 756 pixels, with the
        // strip for index 8 starting at y 672.
        juce::Image sheet (juce::Image::ARGB, 132 * scale, 9 * 28 * scale, true);
        juce::Graphics g (sheet);
        g.fillAll (backdrop);
        for (int index = 0; index <= 8; ++index)
        {
            setWaveform (index);
            g.drawImageAt (velloro::test::snapshot (display, (float) scale, backdrop), 0, index * 28 * scale);
        }
        velloro::test::savePicture (sheet, juce::String ("lfo-display-") + (dark ? "dark" : "light"));

        // Column 131 is the right edge of the frame, taken at normal size and without a backdrop.
        frameColour[dark ? 0 : 1] = velloro::test::snapshot (display).getPixelAt (131, 5);
    }
    // The frame runs toward the theme's panel colour.
    EXPECT_NE (frameColour[0], frameColour[1]);

    // The loop ends with the light theme. This call is not tied to the local look, so the colours
    // it rewrites outlast the test and are set back for those that follow.
    kelvarine::rewritePanelColours (true);
    display.setLookAndFeel (nullptr);
}
